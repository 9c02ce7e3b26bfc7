// The texts of the failure reports.
#include "awt_failure.h"

#include "awt_trace.h"
#include "exceptions.h"
#include "sys_api.h"

namespace awt {
namespace {

constexpr const char* kToolkitException = "java/lang/InternalException";
constexpr const char* kPackage = "Varn AWT pkg for Koda: ";

void reportFailure(const char* exceptionClass, const std::string& place, const std::string& what) {
    report(exceptionClass, (place + kPackage + what).c_str());
}

std::string describe(Where where) {
    return "*Error* File:" + moduleOf(where.file_name()) + " Line:" + std::to_string(where.line()) + ' ';
}

}  // namespace

void report(const char* exceptionClass, const char* text) {
    trace("%s", text);
    if (sysThreadSelf()) SignalError(nullptr, exceptionClass, text);
}

void reportWispFailure(Where where) { reportFailure(kToolkitException, describe(where), "Wisp call failed"); }

void reportOutOfMemory() { reportFailure("java/lang/OutOfMemoryException", "", "Out of memory exception"); }

void reportExhaustion() { reportFailure(kToolkitException, "", "Mapping resources exhausted"); }

bool checkKernel(koda::Status status, Where where) {
    if (status == koda::kOk) return true;
    reportFailure(kToolkitException, describe(where), "Koda system call failed rc=" + std::to_string(status));
    return false;
}

}  // namespace awt
