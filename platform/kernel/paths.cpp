// Translation between Koda's paths and the host's.
#include "koda/paths.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>

namespace koda {
namespace {

// Turns paths with a drive letter and backslashes into the host's slash paths and back, and
// completes or resolves them. Drive C stands for the host's root, and another drive has no host
// path. fullPath settles "." and ".." by the text alone, while realPath translates first and then
// follows links on the host, component by component. Failure is an empty string from toHostPath
// and nullopt where the result is optional.
constexpr char kRootDrive = 'C';
// Shared by nested targets within one realPath call, so a cycle of links ends: the 41st link
// fails.
constexpr int kMaxLinks = 40;

// Takes a leading "x:" off the path. The drive's capital letter, which is the root drive's when there is none.
char takeDrive(std::string_view& path) {
    if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0]))) return kRootDrive;
    char drive = static_cast<char>(std::toupper(path[0]));
    path.remove_prefix(2);
    return drive;
}

bool isSeparator(char c) { return kSeparators.find(c) != kSeparators.npos; }

std::string replaced(std::string_view text, char from, char to) {
    std::string result(text);
    std::ranges::replace(result, from, to);
    return result;
}

// `full` begins with a drive, and neither has nor gets a separator at its end.
void appendComponents(std::string& full, std::string_view path) {
    while (!path.empty()) {
        std::string_view component = path.substr(0, path.find_first_of(kSeparators));
        path.remove_prefix(std::min(component.size() + 1, path.size()));
        if (component == "..") {
            // When only the drive is left, rfind gives npos, which is cut to the present size:
            // ".." at "C:" leaves "C:".
            full.resize(std::min(full.rfind('\\'), full.size()));
        } else if (!component.empty() && component != ".") {
            full.append("\\").append(component);
        }
    }
}

// Extends `real`, a host path without links and without a '/' at its end, by each component of a host path.
bool followComponents(std::string& real, std::string_view path, int& linksLeft) {
    // An absolute path or link target starts again from the root, which is the empty string here.
    if (path.starts_with('/')) real.clear();
    while (!path.empty()) {
        std::string_view component = path.substr(0, path.find('/'));
        path.remove_prefix(std::min(component.size() + 1, path.size()));
        // `real` holds no links, so dropping its last name gives the true parent. With a link /l
        // to /d/e, "/l/../f" becomes "/d/f", not "/f".
        if (component == "..") real.resize(std::min(real.rfind('/'), real.size()));
        if (component.empty() || component == "." || component == "..") continue;

        std::string next = real + '/' + std::string(component);
        std::error_code error;
        std::string target = std::filesystem::read_symlink(next, error);
        if (error == std::errc::filename_too_long) return false;
        // An ordinary file and a missing name both end up here and are kept as they stand, so the
        // path need not exist.
        if (error) {
            real = next;
        } else if (--linksLeft < 0 || !followComponents(real, target, linksLeft)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string toHostPath(std::string_view path) {
    if (path.size() == 4 && strncasecmp(path.data(), "NUL:", 4) == 0) return "/dev/null";
    // takeDrive also shortens `path` for the next line: "C:\a" leaves "\a" and gives "/a", while
    // "C:" leaves nothing and gives ".".
    if (path.empty() || path.find('\0') != path.npos || takeDrive(path) != kRootDrive) return "";
    return path.empty() ? "." : replaced(path, '\\', '/');
}

std::string fromHostPath(std::string_view hostPath) {
    std::string path = replaced(hostPath, '/', '\\');
    return hostPath.starts_with('/') ? std::string{kRootDrive, ':'} + path : path;
}

std::optional<std::string> currentDirectory() {
    char directory[PATH_MAX];
    if (!getcwd(directory, sizeof directory)) return std::nullopt;
    return fromHostPath(directory);
}

std::optional<std::string> fullPath(std::string_view path) {
    const char drive = takeDrive(path);
    std::string full{drive, ':'};
    const size_t driveLength = full.size();
    // Only the root drive has a current directory. "D:x" counts from the top of its drive and
    // gives "D:\x".
    if (drive == kRootDrive && (path.empty() || !isSeparator(path.front()))) {
        std::optional<std::string> directory = currentDirectory();
        if (!directory) return std::nullopt;
        appendComponents(full, std::string_view(*directory).substr(driveLength));
    }
    appendComponents(full, path);
    // A bare drive gets a separator to name its root, and one that ended the input is kept.
    if (full.size() == driveLength || (!path.empty() && isSeparator(path.back()))) full += '\\';
    return full;
}

std::optional<std::string> realPath(std::string_view path) {
    std::string hostPath = toHostPath(path);
    std::error_code error;
    std::string absolute = std::filesystem::absolute(hostPath, error);
    std::string real;
    int linksLeft = kMaxLinks;
    if (hostPath.empty() || error || !followComponents(real, absolute, linksLeft)) return std::nullopt;
    // Koda would take a '\' in one of the host's names for a separator, and reach another file.
    if (real.find('\\') != real.npos) return std::nullopt;
    return fromHostPath(real.empty() ? "/" : real);
}

bool mayHoldLinks(std::string_view path) {
    const std::string hostPath = toHostPath(path);
    std::error_code error;
    if (!std::filesystem::is_directory(hostPath, error)) return false;
    std::filesystem::recursive_directory_iterator entry(hostPath, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        // An entry that cannot be examined counts as a link, as does a walk that breaks off with
        // an error.
        if (entry->is_symlink(error) || error) return true;
    }
    return bool(error);
}

}  // namespace koda
