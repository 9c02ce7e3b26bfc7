// clsdump lists, disassembles and verifies class files.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classes.h"
#include "interpreter.h"
#include "koda/paths.h"
#include "options.h"
#include "tools/decode.h"
#include "verifier/verify.h"

namespace {

// Words are taken from left to right: an option changes the shared decode options or the
// verifier's settings, and any other word is looked up as a class and dealt with at once, under
// the settings made so far. While verification is on, a class gets a verdict in place of a listing
// or a C header. A class that is missing or fails leaves the run going and shows in the exit
// status, whereas wrong usage ends the program on the spot.
std::string progname;
DecodeOptions options;

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "Usage: %s [ -v -c -p -h -verify -verify-verbose] files...\n"
                 "\n"
                 "where options include:\n"
                 "   -c         Disassemble the code\n"
                 "   -classpath <directories separated by colons>\n"
                 "              List directories in which to look for classes\n"
                 "   -h         Create info that can be put into a C header file.\n"
                 "   -p         Include private fields and methods\n"
                 "   -v         Print verbosely\n"
                 "   -verify    Run the verifier\n"
                 "   -verify-verbose\n"
                 "              Verify, printing out debugging info\n"
                 "\n",
                 progname.c_str());
    std::exit(EXIT_FAILURE);
}

bool printVerdict(ClassClass* cb) {
    if (options.decode_verbose) {
        std::printf("%s %s ", kindOf(cb), cb->name);
        if (cb->super_name) std::printf("extends %s ", cb->super_name);
        std::printf("\n");
    }
    std::fflush(stdout);  // the verifier's complaints follow their heading
    const bool sound = VerifyClass(cb);
    std::printf("Class %s %s\n", cb->name, sound ? "succeeds" : "fails");
    return sound;
}

void printAsC(const ClassClass* cb) {
    std::string source = cb->source_name ? cb->source_name : "SourceFileInfoMissing";
    std::printf("/* Header generated from %s */\n\n", source.c_str());
    // Other characters cannot stand in a macro name, so Foo.java gives the guard _FN_Foo_java. The
    // heading comes before this because it shows the name unchanged. The parameter is an unsigned
    // char because isalnum is undefined for negative values other than EOF.
    std::ranges::replace_if(
        source, [](unsigned char c) { return !std::isalnum(c); }, '_');
    std::printf("#ifndef _FN_%s\n#define _FN_%s\n\n", source.c_str(), source.c_str());
    PrintClassSequenceAsC(cb);
    std::printf("#endif\n");
}

void printListing(const ClassClass* cb) {
    if (cb->source_name) std::printf("Compiled from %s\n", cb->source_name);
    PrintClassSequence(cb, options);
}

// False when the class is missing or fails verification.
bool DecodeFile(const char* argument) {
    std::string name = argument;
    if (name.find('\\') != name.npos) {
        std::fprintf(stderr, "Invalid class name: %s\n", argument);
        // Does not return, so the words after this one are not looked at.
        usage();
    }
    // java.lang.String is looked up as java/lang/String. The messages still show the argument as
    // it was typed.
    std::ranges::replace(name, '.', '/');
    const bool verifying = verifyclasses != kVerifyNone;
    ClassClass* cb = FindClass(nullptr, name.c_str(), verifying);
    if (!cb) {
        std::fprintf(stderr, "Can't find class %s\n", argument);
        return false;
    }
    if (verifying) return printVerdict(cb);
    options.PrintAsC ? printAsC(cb) : printListing(cb);
    return true;
}

void applyOption(const char* word) {
    // Exact spellings are tested before the prefixes that would swallow them: -verify must not be
    // taken for -v. The word -classpath does not get here, because main handles it together with
    // its value.
    const std::string_view option = word;
    if (option == "-c") {
        options.PrintCode = true;
    } else if (option.starts_with("-c")) {
        usage();
    } else if (option.starts_with("-h")) {
        options.PrintCode = false;
        options.PrintAsC = options.PrintPrivate = true;
    } else if (option.starts_with("-p")) {
        options.PrintPrivate = true;
    } else if (option == "-verify") {
        verifyclasses = kVerifyAll;
    } else if (option == "-verify-verbose") {
        verify_verbose++;
    } else if (option.starts_with("-v")) {
        options.decode_verbose = true;
    } else {
        std::fprintf(stderr, "%s: Illegal option %s\n\n", progname.c_str(), word);
        usage();
    }
}

void applyClassPath(const char* directories) {
    // Null when -classpath is the last word, since argv ends with a null pointer. The exit in
    // usage() then keeps main's loop from stepping past that end.
    if (directories) return setVariable("CLASSPATH", directories);
    std::fputs("-classpath requires class path specification\n", stderr);
    usage();
}

}  // namespace

int main(int, char** argv) {
    progname = koda::fileNameOf(argv[0]);
    set_default_class_path();

    bool anyClass = false;
    bool failed = false;
    for (char** word = argv + 1; *word; word++) {
        if (std::string_view(*word) == "-classpath") {
            applyClassPath(*++word);
        } else if (**word == '-') {
            applyOption(*word);
        } else {
            anyClass = true;
            if (!DecodeFile(*word)) failed = true;
        }
        // Keeps the output for this word ahead of what a later one writes to standard error, and
        // lets a failed write show in the ferror test at the end.
        std::fflush(stdout);
    }
    if (!anyClass) usage();
    if (!std::ferror(stdout)) return failed ? EXIT_FAILURE : EXIT_SUCCESS;
    std::fprintf(stderr, "%s: write error\n", progname.c_str());
    return EXIT_FAILURE;
}
