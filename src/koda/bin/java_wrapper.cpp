// kcomp and kprof: the virtual machine gets the words of JAVA_ARGS, which end in a class name, before the user's.
#include <algorithm>

#include "koda/files.h"
#include "koda/process.h"
#include "launcher.h"

namespace {

// Writable, as the words of any command line are.
char java_args[][32] = {JAVA_ARGS};

}  // namespace

int main(int argc, char** argv) {
    koda::openStandardStreams();
    VmMain* vmMain = bindVmMain();
    const int count = std::max(argc, 1) + int(std::size(java_args));
    char** vector = allocateVector(count);
    char** next = vector;
    *next++ = const_cast<char*>(koda::programPath());
    for (char* word : java_args) *next++ = word;
    for (int i = 1; i < argc; ++i) *next++ = argv[i];
    return vmMain(count, vector);
}
