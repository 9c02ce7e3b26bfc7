// Formats trace records and hands them to the trace library.
#include "awt_trace.h"

#include <cstdarg>
#include <cstdio>

namespace awt {
namespace {

// Leaves room on the trace library's page for the reason that precedes a result.
constexpr size_t kLongestText = kVixLongestText - sizeof "rsn=32:";

// `vsnprintf` cuts at the buffer's size and still ends the text with a null. The result is passed
// on through "%s", so a percent sign in it is not taken for a format.
VixText formatCut(const char* format, va_list arguments) {
    char text[kLongestText + 1];
    std::vsnprintf(text, sizeof text, format, arguments);
    return VixText(VIXFMT32("%s", text));
}

void writeMessage(TraceGroup group, const char* format, va_list arguments) {
    if (isTraced(group)) VIXTRACE32(kVixMessage, group, formatCut(format, arguments).get(), nullptr, nullptr);
}

}  // namespace

void trace(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    writeMessage(kServerGroup, format, arguments);
    va_end(arguments);
}

void trace(TraceGroup group, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    writeMessage(group, format, arguments);
    va_end(arguments);
}

void traceBytes(const char* heading, std::span<const std::byte> bytes) {
    trace(kDumpGroup, "%s", heading);
    const auto count = static_cast<uint32_t>(bytes.size());
    if (isTraced(kDumpGroup)) VIXTRACE32(kVixDump, kDumpGroup, bytes.data(), &count, nullptr);
}

std::string moduleOf(const char* sourceFile) {
    // "/build/src/koda/awt/awt_frame.cpp" becomes "src/koda/awt/awt_frame". A path without that
    // folder is returned whole, extension included. The prefix is removed first, so dots in outer
    // folders do not matter.
    std::string_view path = sourceFile;
    const size_t folder = path.rfind("src/koda/awt/");
    if (folder == path.npos) return sourceFile;
    path.remove_prefix(folder);
    return std::string(path.substr(0, path.rfind('.')));
}

TraceScope::TraceScope(Site site, TraceGroup group) : TraceScope(site, group, "%s", "") {}

TraceScope::TraceScope(Site site, TraceGroup group, const char* format, ...) : name_(site.name), group_(group) {
    if (!isTraced(group)) return;
    va_list arguments;
    va_start(arguments, format);
    VIXTRACE32(kVixEntry, group, name_, formatCut(format, arguments).get(), moduleOf(site.file).c_str());
    va_end(arguments);
}

TraceScope::~TraceScope() {
    // Asked anew at exit: if tracing is switched during the call, an entry or an exit record can
    // stand alone.
    if (!isTraced(group_)) return;
    // The longest prefix, "rsn=32:", has 7 characters, and formatCut keeps the result at least 8
    // below the library's limit, so the two fit together.
    const VixText detail(VIXFMT32("rsn=%u:%s", static_cast<uint32_t>(reason_), result_.c_str()));
    VIXTRACE32(kVixExit, group_, name_, detail.get(), nullptr);
}

void TraceScope::setResult(const char* format, ...) {
    if (!isTraced(group_)) return;
    va_list arguments;
    va_start(arguments, format);
    // If no text could be made, the earlier result stays.
    if (const VixText text = formatCut(format, arguments)) result_ = text.get();
    va_end(arguments);
}

}  // namespace awt
