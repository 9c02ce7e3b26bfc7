// Chooses the library that a launcher finds in vmcore's place.
#pragma once

#include <string>

#include "support/files.h"

inline const std::string kVmcore = "vmcore" KODA_MODULE_SUFFIX;

constexpr int kEchoingStatus = 42;

inline std::string libraryPathOf(const std::string& fake) {
    return "LIBPATH=" + test::buildDir() + "/test-modules/" + fake;
}
