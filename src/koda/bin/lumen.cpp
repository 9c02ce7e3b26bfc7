// lumen: starts the browser, once at a time, with a home to work in and its output in a log file.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "koda/files.h"
#include "koda/ipc.h"
#include "koda/module_files.h"
#include "koda/paths.h"
#include "koda/process.h"
#include "launcher.h"

namespace {

using PutEnvironment = int(const char* assignment);
using ErrorBox = bool(const char* title, const char* text);

constexpr int kLogPermissions = 0644;
// What the host's loader says about a module that it cannot load is cut to this.
constexpr size_t kFailureTextSize = 88;

char java_args[][32] = {"-ms2m", "browser.lumen"};

// Its existence marks a running browser; nobody reads it.
koda::QueueHandle qhandle;

struct Library {
    VmMain* main;
    PutEnvironment* java_putenv;
};

// Wisp is bound at run time, as vmcore is: without it the text has been on standard error, and that must do.
void showInBox(const std::string& text) {
    char failedModule[kFailureTextSize];
    void* wisp = nullptr;
    std::string file;
    if (koda::openModuleFile("wisp", wisp, file, failedModule)) return;
    if (auto* box = koda::findOwnFunction<ErrorBox>(wisp, "wispErrorBox"))
        box("Error - Lumen cannot start", text.c_str());
}

[[noreturn]] void errorexit(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(nullptr);
    showInBox(text);
    koda::closeQueue(qhandle);
    std::exit(EXIT_FAILURE);
}

Library bindLibrary() {
    const std::string name = kVmModule;
    char failedModule[kFailureTextSize];
    void* module = nullptr;
    std::string file;
    if (koda::Status status = koda::openModuleFile(name, module, file, failedModule)) {
        errorexit("Unable to load DLL '" + name + "' [rc=" + std::to_string(status) +
                  "].\nEnsure the directory with the DLL is on your LIBPATH.\nErrstring was: '" + failedModule +
                  "'.\n");
    }
    Library library{koda::findOwnFunction<VmMain>(module, "main"),
                    koda::findOwnFunction<PutEnvironment>(module, "java_putenv")};
    if (!library.main || !library.java_putenv) errorexit("Unable to find exports in DLL '" + name + "'.\n");
    return library;
}

void ensureOnlyInstance() {
    if (koda::createQueue("\\QUEUES\\LUMEN.ACT", qhandle) == koda::kQueueNameInUse) {
        errorexit("Sorry, you can only run one instance of Lumen at present.\n");
    }
}

void ensureDirectory(const std::string& directory) {
    struct stat status;
    if (koda::statFile(directory, &status) == 0) return;
    if (koda::makeDirectory(directory) != 0) {
        errorexit("Unable to create '" + directory +
                  "' directory.\nEnsure the HOME environment variable describes a valid directory on a writeable KELD "
                  "disk.\n");
    }
    std::fprintf(stderr, "Created directory '%s'\n", directory.c_str());
}

// The environment's value, or else the fallback, which the library is then given.
std::string valueOrSupply(const Library& library, const char* variable, std::string_view fallback) {
    if (const char* value = std::getenv(variable)) return value;
    // The library keeps the text.
    const std::string assignment = std::string(variable).append("=").append(fallback);
    auto* kept = static_cast<char*>(allocateKept(assignment.size() + 1));
    library.java_putenv(std::strcpy(kept, assignment.c_str()));
    return std::string(fallback);
}

// The user's .lumen directory.
std::string prepareHome(const Library& library) {
    const std::string_view installation = koda::directoryOf(koda::directoryOf(koda::programPath()));
    const std::string lumenHome = valueOrSupply(library, "LUMEN_HOME", installation);
    if (!std::getenv("HOME")) ensureDirectory(lumenHome);
    const std::string userDirectory = valueOrSupply(library, "HOME", lumenHome) + "\\.lumen";
    ensureDirectory(userDirectory);
    return userDirectory;
}

bool move_file(const std::string& from, const std::string& to) {
    koda::removeFile(to);
    return koda::renameFile(from, to) == 0;
}

// A device such as NUL: can take the log, but must stay where it is.
bool isOldLog(const std::string& log) {
    struct stat status;
    return koda::statFile(log, &status) == 0 && S_ISREG(status.st_mode) && koda::accessFile(log, W_OK) == 0;
}

// A descriptor, or -1.
int openLog(const std::string& log) {
    if (isOldLog(log)) {
        std::fprintf(stderr, "Moving %s to %s.bak...\n", log.c_str(), log.c_str());
        if (!move_file(log, log + ".bak")) {
            std::fputs("Warning: Unable to move log file -- output will be discarded.\n", stderr);
            return -1;
        }
    }
    const int file = koda::openFile(log, O_WRONLY | O_CREAT | O_TRUNC, kLogPermissions);
    if (file >= 0) {
        std::fprintf(stderr, "Redirecting output to %s...\n", log.c_str());
    } else {
        std::fputs("Warning: Unable to open log file -- output will be discarded.\n", stderr);
    }
    return file;
}

int openOutput(const std::string& userDirectory) {
    const char* chosen = std::getenv("WEBLOG");
    const int log = openLog(chosen ? chosen : userDirectory + "\\weblog");
    return log >= 0 ? log : koda::openFile("NUL:", O_WRONLY);
}

void redirectOutput(int file) {
    dup2(file, STDOUT_FILENO);
    dup2(file, STDERR_FILENO);
    if (file > STDERR_FILENO) close(file);
}

// The user's options go to the virtual machine, and the other words to the browser.
int runBrowser(const Library& library, std::span<char*> words) {
    auto isOption = [](const char* word) { return word[0] == '-'; };
    const size_t count = 1 + std::size(java_args) + words.size();
    char** vector = allocateVector(count);
    char** next = vector;
    *next++ = const_cast<char*>(koda::programPath());
    next = std::copy_if(words.begin(), words.end(), next, isOption);
    next = std::copy(std::begin(java_args), std::end(java_args), next);
    std::remove_copy_if(words.begin(), words.end(), next, isOption);
    return library.main(int(count), vector);
}

}  // namespace

int main(int argc, char** argv) {
    koda::openStandardStreams();
    const Library library = bindLibrary();
    ensureOnlyInstance();
    const std::string userDirectory = prepareHome(library);

    std::span<char*> words(argv + std::min(argc, 1), argv + argc);
    const bool logged = words.empty() || strcasecmp(words.front(), "-nolog") != 0;
    const int output = logged ? openOutput(userDirectory) : -1;
    std::fputs("Starting Lumen...\n", stderr);
    if (output >= 0) redirectOutput(output);

    const int status = runBrowser(library, logged ? words : words.subspan(1));
    koda::closeQueue(qhandle);
    return status;
}
