// Finding, loading and freeing modules.
#include "koda/modules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "koda/paths.h"
#include "support/files.h"

namespace {

using namespace koda;

// Loads small modules built for the tests, upper and the lower that it needs, and checks where
// modules are looked for, which one is blamed for a failure and how long a handle lives. The
// fixture clears LIBPATH so that the caller's environment has no say in the search.
const std::string kModules = test::buildDir() + "/test-modules";

class Modules : public testing::Test {
  protected:
    Modules() { unsetenv("LIBPATH"); }

    test::ScratchDir scratch;
    ModuleHandle module = 0;
    char failed[16] = {};
};

TEST_F(Modules, AFailureNamesTheModuleToBlame) {
    EXPECT_EQ(loadModule("a_module_that_is_missing", module, failed), kFileNotFound);
    // The name is cut to the 15 characters that fit in the buffer before the null.
    EXPECT_STREQ(failed, "a_module_that_i");

    scratch.write("libtext.so", std::string(1000, 'x'));
    EXPECT_EQ(loadModule(scratch / "text", module, failed), kBadModule);
    EXPECT_STREQ(failed, "text");

    // Only upper is copied, so the file itself is found but its dependency is not.
    std::filesystem::copy(kModules + "/libupper.so", scratch / "libalone.so");
    EXPECT_EQ(loadModule(scratch / "alone", module, failed), kFileNotFound);
    EXPECT_STREQ(failed, "lower");
}

TEST_F(Modules, AreFoundByDirectoryByLibraryPathAndBesideTheProgram) {
    EXPECT_EQ(loadModule("upper", module, failed), kFileNotFound);
    ASSERT_EQ(loadModule(fromHostPath(kModules) + "\\upper", module, failed), kOk);
    EXPECT_EQ(moduleFileName(module), fromHostPath(kModules + "/libupper.so"));
    auto* upperValue = findFunction<int()>(module, "upperValue");
    ASSERT_TRUE(upperValue);
    // The host's dlsym() would also search the dependencies; findExport covers the module's own
    // exports alone.
    EXPECT_EQ(findExport(module, "lowerValue"), nullptr);

    // A missing directory and an empty entry do not stop the search.
    setenv("LIBPATH", ("C:\\missing;;" + kModules).c_str(), 1);
    ModuleHandle again = 0;
    EXPECT_EQ(loadModule("upper", again, failed), kOk);
    EXPECT_EQ(again, module);
    EXPECT_EQ(freeModule(module), kOk);
    // Two loads need two frees, so the handle is still good after the first.
    EXPECT_TRUE(findExport(module, "upperValue"));
    EXPECT_EQ(freeModule(module), kOk);
    EXPECT_EQ(freeModule(module), kInvalidHandle);
    EXPECT_EQ(findExport(module, "upperValue"), nullptr);
    EXPECT_EQ(upperValue(), 21) << "the code stays mapped";

    EXPECT_EQ(loadModule("kodakernel", module, failed), kOk);
}

}  // namespace
