// A handle that is held where the collector does not look. It keeps its object alive.
#pragma once

#include "alloc.h"

namespace awt {

template <class H>
class Root {
  public:
    void operator=(H* handle) { root_.reset(handle); }
    H* get() const { return root_.as<H>(); }
    operator H*() const { return get(); }

  private:
    GlobalRoot root_;
};

template <class H>
auto* unhand(const Root<H>& root) {
    return ::unhand(root.get());
}
using ::unhand;

}  // namespace awt
