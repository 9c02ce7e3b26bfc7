// Starting and stopping, the control block, and the one-line records.
#include "engine.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "destinations.h"
#include "koda/clock.h"
#include "koda/ipc.h"
#include "koda/paths.h"

// Keeps the tracing state of the process and turns calls into single-line records. vixStart
// creates the shared block and opens the destinations before it sets VIXTRACEON; vixTearDown
// clears that flag before it releases the block. In between, vixWrite builds each record on the
// header from FormatHdr, which draws on the thread's slot for number and indentation.
std::atomic<int32_t> VIXTRACEON;
shared* shrmem;

namespace {

constexpr uint16_t kIndentStep = 2;
constexpr uint16_t kDeepestIndent = 64;

// A record's text must leave room for the brackets of an exit record.
constexpr size_t kLongestHeaderAndText = Line::kLongest - 2;

struct slot {
    uint32_t seqno;
    uint16_t indent;
};

std::array<slot, kTracedThreads> slots;  // Guarded by the trace lock.

// Threads in vixEnabled(), which reads the control block without the lock. Teardown waits for them.
std::atomic<int> blockReaders;

std::string_view orEmpty(const char* text) { return text ? text : ""; }

// An unset variable enables every bit. Otherwise the prefix picks the base: "12" gives 12, "0x12"
// gives 18 and "012" gives 10.
uint32_t maskFrom(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value) return UINT32_MAX;
    if (value[0] != '0') return uint32_t(std::strtol(value, nullptr, 10));
    if (value[1] == 'x' || value[1] == 'X') return uint32_t(std::strtoul(value + 2, nullptr, 16));
    return uint32_t(std::strtoul(value + 1, nullptr, 8));
}

bool makeControlBlock(std::string_view fileName) {
    void* memory;
    if (koda::allocateSharedMemory("\\SHAREMEM\\" + std::string(fileName), sizeof(shared), memory)) return false;
    const char* options = std::getenv("VIXTRACE_OPTIONS");
    const bool buffered = options && (std::strstr(options, "buffer") || std::strstr(options, "BUFFER"));
    shrmem = new (memory) shared{maskFrom("VIXTRACE_GROUPS"), maskFrom("VIXTRACE_THREADS"), buffered ? 0u : 1u};
    return true;
}

void announce(const char* what, const char* text, koda::ThreadId thread) {
    if (thread <= kTracedThreads)
        WriteRecord(FormatHdr(thread).append({"Trace ", what, " by "}).append({orEmpty(text)}));
}

}  // namespace

bool vixEnabled(uint32_t groups, koda::ThreadId thread) {
    if (thread > kTracedThreads) return false;
    // The count must rise before VIXTRACEON is read. Teardown clears the flag and then waits for
    // zero, so a reader either sees the flag cleared or keeps the block mapped until it is done.
    ++blockReaders;
    const bool enabled =
        VIXTRACEON && (shrmem->enabled_groups & groups) && (shrmem->enabled_threads >> (thread - 1) & 1);
    --blockReaders;
    return enabled;
}

bool vixStart(uint32_t process, const char* text, koda::ThreadId thread) {
    Line fileName;
    fileName.format("vix%5.5u.trc", process);
    const bool haveBlock = makeControlBlock(fileName.text());
    slots = {};
    if (!openDestinations(fileName.text()) || !haveBlock) return false;
    // Set only once shrmem is valid, because vixEnabled dereferences it as soon as this is
    // nonzero.
    VIXTRACEON = anyDestinationOpen();
    announce("initialised", text, thread);
    return true;
}

bool vixWrite(VixType type, const char* text, const char* detail, const char* file, koda::ThreadId thread) {
    if (thread > kTracedThreads) return true;
    uint16_t& indent = slots[thread - 1].indent;
    // An exit steps back before its header is made, an entry steps in after, so both line up:
    // entry at 4, inner records at 6, exit at 4.
    if (type == kVixExit && indent > 0) indent -= kIndentStep;

    Line record = FormatHdr(thread);
    if (type == kVixExit) {
        record.append({"<", orEmpty(text), ">"});
    } else {
        // A text that does not fit is dropped whole, leaving the header. At the deepest
        // indentation the header takes 88 characters, so 165 remain for the text.
        record.append({orEmpty(text)}, kLongestHeaderAndText);
    }
    if (file) record.append({" [", koda::fileNameOf(file), "]"});
    if (detail) record.append({" (", detail, ")"});

    if (type == kVixEntry && indent < kDeepestIndent) indent += kIndentStep;
    return WriteRecord(record);
}

bool vixStop(const char* text, koda::ThreadId thread) {
    announce("terminated", text, thread);
    // False on purpose: it makes the caller tear tracing down.
    return false;
}

void vixTearDown() {
    VIXTRACEON = 0;
    closeDestinations();
    while (blockReaders > 0) koda::sleep(0);
    // Exchanging in null lets a repeated teardown release nothing.
    if (shrmem) koda::releaseSharedMemory(std::exchange(shrmem, nullptr));
}

Line FormatHdr(koda::ThreadId thread) {
    // Needs a thread from 1 to 32. Each call uses up a sequence number, the first being 1.
    slot& state = slots[thread - 1];
    const koda::DateTime now = koda::localDateTime();
    Line header;
    header.format("%2.2i:%2.2i:%2.2i.%2.2i %4.4i %6.6u ", now.hours, now.minutes, now.seconds, now.hundredths, thread,
                  ++state.seqno);
    return header.repeat(' ', state.indent);
}
