// The only file compiled with absolute paths, so that the compiler cache serves all the others in any checkout.
#include "support/files.h"

namespace test {

std::string sourceDir() { return KODA_SOURCE_DIR; }
std::string buildDir() { return KODA_BUILD_DIR; }

}  // namespace test
