// The toolkit's trace records. Nothing is formatted unless its group is traced, and a text that is too long for the
// trace library is cut.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vixtrace.h"
#include "wisp/types.h"

#define AWT_FORMAT(position) __attribute__((format(printf, position, position + 1)))

namespace awt {

enum TraceGroup : uint32_t {
    kServerGroup = 1,  // operations, and every failure
    kProcedureGroup = 2,
    kCallBackGroup = 4,
    kDumpGroup = 0x80000000,
};

inline bool isTraced(TraceGroup group) { return VIXTRACEON.load(std::memory_order_relaxed) && VIXENABLED32(group); }

// A message record, by default in kServerGroup.
void trace(const char* format, ...) AWT_FORMAT(1);
void trace(TraceGroup group, const char* format, ...) AWT_FORMAT(2);

// A heading and a hex dump, in kDumpGroup.
void traceBytes(const char* heading, std::span<const std::byte> bytes);

// A handle of Wisp's, for "%p".
template <class Tag>
void* printable(wisp::Handle<Tag> handle) {
    return koda::fromWord<void>(handle.value);
}

// "src/koda/awt/awt_frame" for the source file of that name.
std::string moduleOf(const char* sourceFile);

// A traced function. Made from `__func__`, it learns the source file by itself.
struct Site {
    Site(const char* function, const char* sourceFile = __builtin_FILE()) : name(function), file(sourceFile) {}

    const char* name;
    const char* file;
};

enum class ExitReason : uint32_t { kNormal = 1, kDefaultProcedure = 2, kAnsweredFalse = 3, kNullPeer = 32 };

// Writes a function's entry record, and its exit record on every way out.
class TraceScope {
  public:
    TraceScope(Site site, TraceGroup group);
    TraceScope(Site site, TraceGroup group, const char* format, ...) AWT_FORMAT(4);
    TraceScope(const TraceScope&) = delete;
    ~TraceScope();

    // What the exit record is to say.
    void setResult(const char* format, ...) AWT_FORMAT(2);
    void setReason(ExitReason reason) { reason_ = reason; }

  private:
    const char* name_;
    TraceGroup group_;
    ExitReason reason_ = ExitReason::kNormal;
    std::string result_;
};

}  // namespace awt
