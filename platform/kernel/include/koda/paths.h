// Koda's paths: '\' between components, '/' accepted in its place, and one drive, C:, which is the host's root.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "koda/status.h"

namespace koda {

// The size of a buffer that holds any of Koda's paths with its terminator.
constexpr size_t kPathBufferSize = 260;

constexpr std::string_view kSeparators = "\\/";

// The text after the last separator; all of it when there is none.
constexpr std::string_view fileNameOf(std::string_view path) { return path.substr(path.find_last_of(kSeparators) + 1); }

// The text before the last separator; empty when there is none.
constexpr std::string_view directoryOf(std::string_view path) {
    size_t separator = path.find_last_of(kSeparators);
    return path.substr(0, separator == path.npos ? 0 : separator);
}

// "NUL:" is the null device. A path on another drive, or with a NUL character in it, gives the empty text, which
// names no file.
KODA_API std::string toHostPath(std::string_view path);
KODA_API std::string fromHostPath(std::string_view hostPath);

// Such as C:\home\ann. None when it has been removed.
KODA_API std::optional<std::string> currentDirectory();

// The path from its drive on, with '\' only and without ".", ".." and repeated separators; a separator at the end
// is kept. The file need not exist. None when the path is relative and there is no current directory.
KODA_API std::optional<std::string> fullPath(std::string_view path);

// As fullPath, but of the very file that the path leads to: every symbolic link of the host is followed, also one whose
// target does not exist. Only the root ends in a separator. None when the path can name no file.
KODA_API std::optional<std::string> realPath(std::string_view path);

// Whether the path is a directory with one of the host's symbolic links anywhere below it, or with a part that cannot
// be searched.
KODA_API bool mayHoldLinks(std::string_view path);

}  // namespace koda
