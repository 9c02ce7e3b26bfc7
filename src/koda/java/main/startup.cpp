// The library's entry, and the Run thread, which sets the virtual machine up and runs the program's main method.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "classes.h"
#include "command_line.h"
#include "compiled.h"
#include "exceptions.h"
#include "javastring.h"
#include "koda/descriptors.h"
#include "koda/files.h"
#include "koda/paths.h"
#include "koda/process.h"
#include "koda/threads.h"
#include "linker_md.h"
#include "monitor.h"
#include "objects.h"
#include "options.h"
#include "panic.h"
#include "sys_api.h"
#include "threads.h"
#include "threads/suspension.h"

namespace {

constexpr size_t kRunThreadStackSize = 0x20000;
constexpr int kNoRunThreadStatus = 8;
constexpr size_t kLongestShownName = 199;

// Written by the Run thread before it lets `main` go on.
std::span<char*> words;
bool pressEnter;
int exitStatus;

void SIGBREAKhandler(int) {
    std::fputs("+++ Java interrupted by Break +++\n", stdout);
    std::fflush(stdout);
    std::fflush(stderr);
}

// The path, once the directory exists; empty when it cannot be made.
std::string dirset(std::string path) {
    if (koda::accessFile(path, F_OK) == 0) return path;
    if (diag) std::printf("Creating directory %s...\n", path.c_str());
    if (koda::makeDirectory(path) == 0) return path;
    std::fprintf(stderr, "Unable to create directory %s\n", path.c_str());
    return "";
}

void defaultDirectory(const char* variable, std::string_view path) {
    if (!java_getenv(variable)) setVariable(variable, dirset(std::string(path)).c_str());
}

// Null when the heap has no room for them, with an exception pending: the one that is made in advance for a full heap.
// No Java frame runs yet, and a raise outside one would raise nothing; and the program has not begun, so the frames of
// a String's constructor would tell its user nothing.
Handle* commandLineArguments(std::span<char*> arguments, ExecEnv* ee) {
    constexpr const char* kStringClass = "java/lang/String";
    ClassClass* string = FindClass(ee, kStringClass, true);
    HArrayOfObject* array = MakeObjectArray(string, std::ssize(arguments));
    for (size_t i = arguments.size(); array && i-- > 0;) {
        HArrayOfChar* characters = MakeString(arguments[i], static_cast<int32_t>(std::strlen(arguments[i])));
        Handle* argument =
            characters ? execute_java_constructor(ee, kStringClass, string, "([C)", characters) : nullptr;
        if (!argument || exceptionOccurred(ee)) array = nullptr;
        if (array) unhand(array)[i] = argument;
    }
    if (array) return array;
    exceptionClear(ee);
    if (Handle* outOfMemory = exceptionInternalObject(IEXC_OutOfMemory)) exceptionThrow(ee, outOfMemory);
    return nullptr;
}

// Says what is wrong when it answers null.
methodblock* findMainMethod(ClassClass* cb, const char* shownName) {
    constexpr std::string_view kParameters = "([Ljava/lang/String;)";
    constexpr int kAccess = ACC_PUBLIC | ACC_STATIC;

    const auto methods = methodsOf(cb);
    const auto found = std::ranges::find_if(methods, [&](const methodblock& mb) {
        return mb.fb.name == std::string_view("main") && std::string_view(mb.fb.signature).starts_with(kParameters);
    });
    const char* problem = nullptr;
    if (found == methods.end()) {
        problem = "void main(String argv[]) is not defined";
    } else if (found->fb.signature[kParameters.size()] != 'V') {
        problem = "main must return void";
    } else if ((found->fb.access & kAccess) != kAccess) {
        problem = "main must be public and static";
    } else {
        return &*found;
    }
    std::fprintf(stderr, "In class %s: %s\n", shownName, problem);
    return nullptr;
}

// False when the program could not be started, or ended with an exception.
bool runProgram(const CommandLine& line, ExecEnv* ee) {
    if (!line.className) {
        usage();
        return false;
    }
    std::string name = line.className;
    std::string shownName = name.substr(0, kLongestShownName);
    std::ranges::replace(name, '.', '/');
    std::ranges::replace(shownName, '/', '.');

    ClassClass* cb = FindClass(ee, name.c_str(), true);
    if (!cb) {
        std::fprintf(stderr, "Can't find class '%s', or something it needs\n", shownName.c_str());
        if (diag) std::fprintf(stderr, "  Sourcefile: '%s'\n", name.c_str());
        return false;
    }
    methodblock* mb = findMainMethod(cb, shownName.c_str());
    if (!mb) return false;
    Handle* arguments = commandLineArguments(line.arguments, ee);
    // The frames that stay for the whole program must not keep what start-up left on the stack.
    scrubDeadStack();
    if (arguments) do_execute_java_method(ee, cb, nullptr, nullptr, mb, true, arguments);
    if (arguments && (!exceptionOccurred(ee) || isThreadDeath(ee->exception.exc))) return true;
    exceptionDescribe(ee);
    return false;
}

void endEarly(int status) {
    exitStatus = status;
    reportEarlyError();
}

void start_java(void*) {
    mainstktop = __builtin_frame_address(0);
    set_default_class_path();
    const CommandLine line = parseCommandLine(words);
    pressEnter = line.pressEnter;
    if (line.exitStatus) return endEarly(*line.exitStatus);
    if (diag) std::puts("DIAG: Arguments processed");

    defaultDirectory("TMP", "c:\\tmp");
    defaultDirectory("HOME", koda::directoryOf(koda::directoryOf(koda::programPath())));
    verifyclasses = kVerifyLoaded;
    InitializeAlloc(line.heapSize);
    InitializeInterpreter();
    InstallCompiledStrings(0);

    ExecEnv ee;
    InitializeExecEnv(&ee, nullptr);
    const char* reason = nullptr;
    Hjava_lang_Thread* thread = InitializeClassThread(&ee, &reason);
    if (!thread) {
        std::fprintf(stderr, "Unable to initialize ExecEnv thread: '%s'\n", reason);
        return endEarly(EXIT_FAILURE);
    }
    setThreadName(thread, MakeString("main", 4));

    scrubDeadStack();
    exitStatus = runProgram(line, &ee) ? EXIT_SUCCESS : EXIT_FAILURE;
    sysThreadExit();
}

void waitForEnter() {
    std::fputs("\n>> press Enter to continue . . . ", stderr);
    std::fflush(stderr);
    for (int c = 0; c != '\n' && c != EOF;) c = std::getchar();
}

}  // namespace

// Exported as "main", a name that C++ reserves.
VM_EXPORT int vmcore_main(int argc, char** argv) __asm__("main");

int vmcore_main(int argc, char** argv) {
    koda::keepStandardStreams();
    // The natives write to the descriptors themselves; our own lines must keep their place among theirs.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!koda::setBreakHandler(SIGBREAKhandler)) std::fputs("Could not set Break handler\n", stderr);
    monitorRegistryInit();
    monitorCacheInit();
    words = {argv, static_cast<size_t>(argc)};
    initUserThreadCount();

    if (koda::startThread(start_java, kRunThreadStackSize, nullptr) == koda::kNoThread) {
        std::fputs("Unable to start Run thread", stderr);
        std::exit(kNoRunThreadStatus);
    }
    waitForProgramEnd();

    sysFreeDLSegments();
    if (pressEnter) waitForEnter();
    // A daemon thread that is already ending the process has the last word.
    while (!claimExit()) koda::sleep(UINT16_MAX);
    return exitStatus;
}
