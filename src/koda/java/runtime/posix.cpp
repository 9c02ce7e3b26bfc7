// Time conversion, and the POSIX calls that are only placeholders.
#include "posix.h"

#include <cstdio>

namespace md {
namespace {

void reportNotImplemented(const char* call) { std::printf("posix %s called and not implemented\n", call); }

}  // namespace

std::tm* gmtime_r(const std::time_t* time, std::tm* result) {
    std::tm converted;
    if (::gmtime_r(time, &converted)) *result = converted;
    return result;
}

std::tm* localtime_r(const std::time_t* time, std::tm* result) {
    std::tm converted;
    if (::localtime_r(time, &converted)) *result = converted;
    return result;
}

int wait(int*) {
    reportNotImplemented("wait");
    return 0;
}

int fork() {
    reportNotImplemented("fork");
    return 0;
}

char* gconvert(double value, int digits, int /*trailing*/, char* buf) {
    reportNotImplemented("gconvert");
    std::sprintf(buf, "%.*g", digits, value);
    return buf;
}

}  // namespace md
