// The exported calls. One lock, a leaf, orders all that the engine does in a process.
#include <cstdlib>
#include <cstring>

#include "destinations.h"
#include "engine.h"
#include "koda/exceptions.h"
#include "koda/process.h"
#include "koda/semaphores.h"

namespace {

constexpr std::string_view kPageGuard = "DEADBEEF";
constexpr size_t kPageGuardOffset = kVixLongestText + 1;
constexpr int kOverwriteStatus = 99;

constexpr size_t kBoxWidth = 48;

constinit koda::Mutex mutex;

void writeExceptionBox() {
    WriteRecord(Line().rule(kTopRule, {kBoxWidth}));
    WriteRecord(Line().cells({" * * * Exception detected in VIXTRACE.DLL * * * "}));
    WriteRecord(Line().rule(kMiddleRule, {kBoxWidth}));
    WriteRecord(Line().cells({"An exception was detected in the VIXTRACE dll by"}));
    WriteRecord(Line().cells({"the system. The exception may be due to VIXTRACE"}));
    WriteRecord(Line().cells({"being called with incorrect parameters.         "}));
    WriteRecord(Line().rule(kBottomRule, {kBoxWidth}));
}

// Break is handled on a thread of its own, so no signal needs holding off here.
koda::Disposition myHandler(const koda::Exception& exception, koda::ExceptionHandler& self) {
    if (exception.number != koda::kAccessViolation) return koda::Disposition::kPassOn;
    self.remove();
    if (mutex.ownedByCaller() && shrmem) {
        shrmem->enabled_flush = 1;
        writeExceptionBox();
    }
    // An outer handler may let the thread live on without ever returning here.
    mutex.release();
    return koda::Disposition::kPassOn;
}

bool dispatch(uint32_t type, const void* text, const void* detail, const char* file) {
    const koda::ThreadId thread = koda::currentThreadId();
    const auto* characters = static_cast<const char*>(text);
    if (!VIXTRACEON) return type != kVixStart || vixStart(koda::processId(), characters, thread);
    switch (type) {
        case kVixEntry:
        case kVixMessage:
        case kVixExit: return vixWrite(VixType(type), characters, static_cast<const char*>(detail), file, thread);
        case kVixDump: return vixXDump(text, static_cast<const uint32_t*>(detail), thread);
        case kVixStop: return vixStop(characters, thread);
        default: return true;
    }
}

const char* flatAddress(uint32_t farPointer) {
    constexpr int kSelectorFlagBits = 3;
    const uint32_t selector = farPointer >> 16, offset = farPointer & 0xFFFF;
    return koda::fromWord<const char>(selector >> kSelectorFlagBits << 16 | offset);
}

}  // namespace

int32_t VIXENABLED32(uint32_t groups) { return vixEnabled(groups, koda::currentThreadId()); }

int32_t VIXTRACE32(uint32_t type, uint32_t /*groups*/, const void* text, const void* detail, const char* file) {
    if (type == kVixStart && !std::getenv("VIXTRACE")) return 1;
    koda::ExceptionHandler handler(myHandler);
    std::scoped_lock guard(mutex);
    const bool succeeded = dispatch(type, text, detail, file);
    // A start that found no destination succeeds, but must not keep its control block from a later one.
    if (!succeeded || !VIXTRACEON) vixTearDown();
    return succeeded;
}

char* VIXFMT32(const char* tpl, ...) {
    auto* page = static_cast<char*>(koda::allocatePages(koda::kPageSize));
    if (!page) return nullptr;
    kPageGuard.copy(page + kPageGuardOffset, kPageGuard.size());
    va_list arguments;
    va_start(arguments, tpl);
    const int length = std::vsnprintf(page, koda::kPageSize, tpl, arguments);
    va_end(arguments);
    // The length tells also of a text that happens to spell the guard.
    if (length > int(kVixLongestText)) {
        std::printf("VIX: Trace stack buffer overwrite - exiting\n");
        std::exit(kOverwriteStatus);
    }
    return page;
}

int32_t VIXENABLED16(uint32_t groups) { return VIXENABLED32(groups); }

int32_t VIXTRACE16(uint32_t type, uint32_t groups, uint32_t text, uint32_t detail, uint32_t file) {
    return VIXTRACE32(type, groups, flatAddress(text), flatAddress(detail), flatAddress(file));
}
