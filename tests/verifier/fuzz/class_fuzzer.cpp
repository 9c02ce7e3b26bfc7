// The libFuzzer target: any bytes through the reader, the linker and the verifier. `run`, beside it, builds and runs
// it.
#include "harness.h"
#include "support/programs.h"
#include "verifier/verify.h"

namespace {

// The classes that the seeds name. They pass for the input's neighbours, so that types have something to merge with.
const std::vector<kasm::ClassFile>& neighbours() {
    static const auto files = test::assemble(test::readFile(test::sourceDir() + "/tests/verifier/subject.kasm"));
    return files;
}

ClassClass* loadNeighbour(Handle* loader, const char* name, bool) {
    for (const kasm::ClassFile& file : neighbours()) {
        if (file.name == name) return test::define(loader, file.bytes);
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kTraceOneIn = 16;
    setClassLoaderCallback(loadNeighbour);
    verify_verbose = size % kTraceOneIn == 0 ? 2 : 0;
    test::linkAndVerify(test::define(test::newLoader(), {data, size}));
    return 0;
}
