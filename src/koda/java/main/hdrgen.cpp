// hdrgen writes the headers and the stubs from which native libraries are built.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classes.h"
#include "interpreter.h"
#include "koda/paths.h"
#include "options.h"
#include "output_file.h"
#include "tools/generate.h"

namespace {

// Turns each class named on the line into a header, or with -stubs into a stub file. main settles
// the class path, checks that java/lang/Object can be found, and then walks the words once,
// applying options and generating classes as it meets them. An option other than -classpath
// therefore acts only on the classes after it.
constexpr int kStubFailure = -1;

struct Settings {
    OutputPlaces places;
    bool stubmode = false;
    DataModel model = DataModel::kKoda;
};

// The class path applies to every class, wherever it stands on the line.
bool applyClassPaths(char** words) {
    for (char** word = words; *word; word++) {
        if (std::string_view(*word) != "-classpath") continue;
        if (!*++word) {
            std::fputs("Missing destination directory name after '-classpath'\n", stderr);
            return false;
        }
        setVariable("CLASSPATH", *word);
    }
    return true;
}

// Moves on to the option's value, if it has one.
bool applyOption(char**& word, Settings& settings) {
    const std::string_view option = *word;
    // argv ends with a null, so the last word has no value, and an option that needs one falls
    // through to the illegal argument.
    const bool hasValue = word[1];
    if (option == "-d" && hasValue) {
        settings.places.dir = *++word;
    } else if (option == "-td" && hasValue) {
        settings.places.tempdir = *++word;
    } else if (option == "-classpath" && hasValue) {
        // applyClassPaths has already used this path; it is stepped over here, lest it be taken
        // for a class name.
        ++word;
    } else if (option == "-stubs") {
        settings.stubmode = true;
    } else if (option == "-lp64") {
        settings.model = DataModel::kLP64;
    } else if (option == "-v") {
        settings.places.verbose = true;
    } else {
        std::fprintf(stderr, "%s: illegal argument\n", *word);
        return false;
    }
    return true;
}

bool generate(std::string name, Settings& settings) {
    // java.lang.String is looked up as java/lang/String. The parameter is a copy, so argv stays as
    // it was.
    std::ranges::replace(name, '.', '/');
    ClassClass* cb = FindClass(nullptr, name.c_str(), true);
    if (!cb) {
        std::fprintf(stderr, "%s: no such class\n", name.c_str());
        return false;
    }
    OutputPlaces& places = settings.places;
    // Chosen no earlier than the first class, because a -stubs before it decides between the two
    // defaults.
    if (places.dir.empty()) places.dir = settings.stubmode ? "stubs" : "CClassHeaders";
    if (!settings.stubmode)
        return writeOutputFile(places, mangledName(name) + ".h", DumpClassHeader(cb, settings.model));

    const std::optional<std::string> stubs = DumpClassStub(cb);
    // Ends the whole run, so later classes are not tried.
    if (!stubs) std::exit(kStubFailure);
    return writeOutputFile(places, mangledName(name) + ".stubs", *stubs);
}

}  // namespace

int main(int, char** argv) {
    SkipSourceChecks = 1;
    set_default_class_path();
    if (!applyClassPaths(argv + 1)) return EXIT_FAILURE;
    if (!FindClass(nullptr, "java/lang/Object", true)) {
        std::fputs("java.lang.Object not found: aborting\n", stderr);
        return EXIT_FAILURE;
    }

    Settings settings;
    bool anyClass = false;
    bool failed = false;
    for (char** word = argv + 1; *word; word++) {
        if (**word == '-') {
            if (!applyOption(word, settings)) return EXIT_FAILURE;
        } else if (std::strchr(*word, '\\')) {
            std::fprintf(stderr, "Invalid class name: %s\n", *word);
            return EXIT_FAILURE;
        } else {
            anyClass = true;
            // Remembered, not returned: the classes after a failed one still get their files.
            if (!generate(*word, settings)) failed = true;
        }
    }
    if (anyClass) return failed ? EXIT_FAILURE : EXIT_SUCCESS;
    std::fprintf(stderr, "Usage: %s [ -v ] [ -l filename ] classes...\n",
                 std::string(koda::fileNameOf(argv[0])).c_str());
    return EXIT_FAILURE;
}
