// Sleeping without holding up a collection.
#include "koda/threads.h"
#include "posix.h"
#include "sys_api.h"

namespace md {
namespace {

constexpr uint32_t kSecond = 1000;
constexpr uint32_t kPause = 5;

}  // namespace

int sleep(unsigned seconds) {
    BlockingRegion region;
    for (; seconds > 0; --seconds) koda::sleep(kSecond);
    return 0;
}

int pause() {
    BlockingRegion region;
    koda::sleep(kPause);
    return 0;
}

}  // namespace md
