// The file access lists. Their lock is never held while Java code runs or a safe point is passed.
#include "file_acl.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <ranges>
#include <vector>

#include "alloc.h"
#include "exceptions.h"
#include "io_md.h"
#include "javastring.h"
#include "koda/paths.h"
#include "objects.h"
#include "sys_api.h"

namespace {

constexpr size_t kMaxEntryLength = koda::kPathBufferSize - 1;
constexpr const char* kDefaultWriteDirectory = "\\tmp\\";

enum HandlerAnswer { kAllowAndRemember = 0, kAllowOnce = 1 };

using Path = std::optional<std::string>;

struct AccessList {
    std::string text;
    std::optional<std::vector<std::string>> entries;  // real paths; none until the list is set, which allows all
};

struct State {
    std::mutex lock;
    AccessList rList, wList, eList;  // Guarded by lock.
    std::atomic<Handle*> errorHandler;
    GlobalRoot handlerRoot;
};

// Never destroyed: daemon threads open files while the process ends.
State& state() {
    static State& instance = *new State;
    return instance;
}

bool hasLoader(const JavaFrame* frame) { return frame->current_method && frame->current_method->fb.clazz->loader; }

void refuse() { SignalError(nullptr, "java/lang/IOException", "permission error"); }

// ---- Paths ----

// The file that sysOpen would open.
Path realPathOf(std::string_view path) { return koda::realPath(withoutSlashBeforeDrive(path)); }

// Whether `path` could be `entry` or lie below it, going by the lengths of their components alone.
bool endsAtBoundary(const std::string& entry, const std::string& path) {
    if (path.size() <= entry.size()) return path.size() == entry.size();
    return entry.ends_with('\\') || path[entry.size()] == '\\';
}

bool covers(const std::string& entry, const std::string& path) {
    return endsAtBoundary(entry, path) && path.starts_with(entry);
}

bool isSameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return sysStat(a.c_str(), &first) == 0 && sysStat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// On the host, a name in another case is usually another directory.
bool coversInAnyCase(const std::string& entry, const std::string& path) {
    return covers(entry, path) ||
           (endsAtBoundary(entry, path) && strncasecmp(entry.c_str(), path.c_str(), entry.size()) == 0 &&
            isSameFile(entry, path.substr(0, entry.size())));
}

// ---- Setting the lists ----

// An empty value would make an entry of the root directory.
const char* directoryVariable(const char* name) {
    const char* value = java_getenv(name);
    return value && *value ? value : nullptr;
}

Path entryFor(std::string text) {
    if (text.starts_with('~')) {
        const char* home = directoryVariable("HOME");
        if (!home) return std::nullopt;
        text = home + std::string(text.starts_with("~/") ? "" : "/") + text.substr(1);
    }
    return text.size() <= kMaxEntryLength ? realPathOf(text) : std::nullopt;
}

std::vector<std::string> entriesOf(const std::string& text) {
    std::vector<std::string> entries;
    for (auto part : std::views::split(text, ';')) {
        if (Path entry = entryFor({part.begin(), part.end()})) entries.push_back(*entry);
    }
    return entries;
}

// False when the list exists and the caller may not change it.
bool replaceList(AccessList& list, const std::string& source, const std::string& text) {
    std::vector<std::string> entries = entriesOf(source);
    std::lock_guard lock(state().lock);
    if (list.entries && classLoadersInStack()) return false;
    list.text = text;
    if (!source.starts_with('*')) list.entries = std::move(entries);
    return true;
}

// Builds the list from `source`; `text` is what a query reports.
void initACL(AccessList& list, const std::string& source, const std::string& text) {
    if (!replaceList(list, source, text)) refuse();
}

// An entry with a NUL in it keeps it, and so names no file.
std::string narrowed(const Hjava_lang_String* value) {
    auto characters = charactersOf(value);
    return {characters.begin(), characters.end()};
}

std::string textOf(const AccessList& list) {
    std::lock_guard lock(state().lock);
    return list.text;
}

// ---- Checking ----

bool exists(const AccessList& list) {
    std::lock_guard lock(state().lock);
    return list.entries.has_value();
}

bool bindsCaller(const AccessList& list) { return exists(list) && classLoadersInStack(); }

bool isListed(const AccessList& list, const Path& path, bool (*entryCovers)(const std::string&, const std::string&)) {
    std::lock_guard lock(state().lock);
    return path && list.entries &&
           std::ranges::any_of(*list.entries, [&](const std::string& entry) { return entryCovers(entry, *path); });
}

void remember(AccessList& list, const std::string& entry) {
    std::lock_guard lock(state().lock);
    list.entries->push_back(entry);
}

// The handler gets a string of its own, with the very characters that name the file.
Path checkWithHandler(const char* method, const char* path, const Path& real, AccessList& list) {
    Handle* handler = state().errorHandler;
    Handle* pathString = handler && real ? toJavaString(path) : nullptr;
    if (!pathString) return std::nullopt;
    ExecEnv* ee = EE();
    int32_t answer = execute_java_dynamic_method(ee, handler, method, "(Ljava/lang/String;)I", pathString);
    if (exceptionOccurred(ee) || (answer != kAllowOnce && answer != kAllowAndRemember)) return std::nullopt;
    if (answer == kAllowAndRemember) {
        remember(list, *real);
        std::printf("added %s to list\n", path);
        std::fflush(stdout);
    }
    return real;
}

}  // namespace

int classLoadersInStack() {
    for (const JavaFrame* frame = EE()->current_frame; frame; frame = frame->prev) {
        if (hasLoader(frame)) return 1;
    }
    return 0;
}

int currentClassHasClassLoader() {
    const JavaFrame* current = EE()->current_frame;
    if (!current || hasLoader(current)) return 1;
    const JavaFrame* caller = current->prev;
    while (caller && !caller->current_method) caller = caller->prev;
    return !caller || hasLoader(caller);
}

void initReadACL(Hjava_lang_String* value) {
    std::string list = "~\\public_html\\";
    if (const char* home = directoryVariable("LUMEN_HOME")) list = home + ("\\;" + list);
    std::string given = narrowed(value);
    if (given.starts_with("+;")) {
        list += given.substr(1);
    } else if (value && !given.starts_with('+')) {
        list = given;
    }
    initACL(state().rList, list, list);
}

// A value counts only when it begins with '+', which stays part of its first entry.
void initWriteACL(Hjava_lang_String* value) {
    const char* tmp = java_getenv("TMP");
    std::string list = tmp ? tmp : kDefaultWriteDirectory;
    std::string given = narrowed(value);
    if (given.starts_with('+')) list = kDefaultWriteDirectory + (";" + given);
    initACL(state().wList, list, value ? list : kDefaultWriteDirectory);
}

void initExecACL(Hjava_lang_String* value) {
    std::string list = narrowed(value);
    initACL(state().eList, list, list);
}

std::string getReadACL() { return textOf(state().rList); }
std::string getWriteACL() { return textOf(state().wList); }

void setAccessErrorHandler(Handle* handler) {
    if (handler && classOf(handler)->loader && classLoadersInStack()) return refuse();
    Handle* none = nullptr;
    if (!state().errorHandler.compare_exchange_strong(none, handler)) return refuse();
    if (handler) state().handlerRoot.reset(handler);
}

Path checkForReadAccess(const char* path) {
    State& lists = state();
    if (!bindsCaller(lists.rList)) return path;
    Path real = realPathOf(path);
    if (isListed(lists.rList, real, covers) || isListed(lists.wList, real, covers)) return real;
    return checkWithHandler("readException", path, real, lists.rList);
}

Path checkForWriteAccess(const char* path) {
    AccessList& list = state().wList;
    if (!bindsCaller(list)) return path;
    Path real = realPathOf(path);
    return isListed(list, real, coversInAnyCase) ? real : checkWithHandler("writeException", path, real, list);
}

Path checkForMoveAccess(const char* path) {
    Path checked = checkForWriteAccess(path);
    if (!checked || !bindsCaller(state().wList)) return checked;
    BlockingRegion blocking;
    return koda::mayHoldLinks(*checked) ? std::nullopt : checked;
}

int checkWriteAccess(const char* path) {
    AccessList& list = state().wList;
    return !exists(list) || isListed(list, realPathOf(path), coversInAnyCase);
}
