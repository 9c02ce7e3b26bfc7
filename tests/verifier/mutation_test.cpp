// Damages a sound class at random, and runs those mutants that the verifier still passes. They may compute anything
// and raise anything, but the virtual machine must survive them all.
//
// The seed is fixed. For a longer search, set KODA_MUTATION_SEED to other numbers.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "harness.h"
#include "opcodes.h"
#include "support/programs.h"

namespace {

using Image = std::vector<uint8_t>;

constexpr size_t kSurvivors = 150;

// Each mutant has a loader and a thread of its own. One that has not ended after a while is left suspended.
// Number 0 is the sound class, which shows that the trials do run.
const char kHost[] = R"(
    class Trial extends Thread {
        boolean completed
        Class mutant

        public void run() {
            try { load this get mutant call Class.newInstance pop } catch any { return }
            load this push true put completed
        }

        synchronized void perform(int number, int milliseconds) {
            load this create MutantLoader load number call MutantLoader.define put mutant
            load this push true call setDaemon
            load this call start
            load this load milliseconds call wait
            try { load this call suspend } catch IllegalStateException { pop }
        }
    }

    class MutantLoader extends Loader {
        Class define(int number) {
            load number call String.int2String call read astore data
            load this load data push 0 load data arraylength call defineClass areturn
        }
    }

    public class Main {
        public static void main(String[] args) {
            load args push 0 aaload call Integer.valueOf call Integer.intValue istore count
            create Trial dup push 0 push 0 call Trial.perform get Trial.completed println boolean
            for i 1 count { create Trial load i push 100 call Trial.perform }
            call System.gc
            println "survived"
        }
    })";

// Most changes go to the second half of the file, where the code is, and most are small.
Image mutate(Image image, std::mt19937& random) {
    const auto place = [&]() -> uint8_t& {
        const size_t span = random() % 8 ? image.size() / 2 : image.size();
        return image[image.size() - 1 - random() % span];
    };
    for (unsigned changes = 1 + random() % 3; changes > 0; --changes) {
        switch (random() % 4) {
            case 0: place() = random() % kOpcodeCount; break;
            case 1: place() += random() % 9 - 4; break;
            case 2: place() = place(); break;
            default: place() = opc_nop;
        }
    }
    return image;
}

bool passes(const Image& subject, std::span<const kasm::ClassFile> others) {
    Handle* loader = test::newLoader();
    ClassClass* cb = test::define(loader, subject);
    for (const kasm::ClassFile& file : others) test::define(loader, file.bytes);
    return test::linkAndVerify(cb);
}

TEST(Mutants, ThatPassTheVerifierCannotCrashTheMachine) {
    const std::vector<kasm::ClassFile> files =
        test::assemble(test::readFile(test::sourceDir() + "/tests/verifier/subject.kasm"));
    const std::span others = std::span(files).subspan(1);
    ASSERT_TRUE(passes(files[0].bytes, others));

    const char* seed = std::getenv("KODA_MUTATION_SEED");
    std::mt19937 random(seed ? std::atoi(seed) : 1);
    std::set<Image> survivors;
    testing::internal::CaptureStderr();
    while (survivors.size() < kSurvivors) {
        const Image mutant = mutate(files[0].bytes, random);
        if (passes(mutant, others)) survivors.insert(mutant);
    }
    testing::internal::GetCapturedStderr();

    const test::ScratchDir dir;
    kasm::writeClassFile(dir / "loaded", {"0", files[0].bytes});
    int number = 1;
    for (const Image& mutant : survivors) kasm::writeClassFile(dir / "loaded", {std::to_string(number++), mutant});
    for (const kasm::ClassFile& file : others) kasm::writeClassFile(dir / "loaded", file);
    const test::Result result =
        test::runProgram(std::string(kHost) + test::kLoaderText,
                         {.options = {"-ms32m"}, .arguments = {std::to_string(number)}, .directory = dir.path()});
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_TRUE(result.out.starts_with("true")) << result;
    EXPECT_TRUE(result.plain().out.ends_with("survived\n")) << result;
}

}  // namespace
