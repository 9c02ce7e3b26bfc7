// The calls of Koda's C runtime that take a path. They answer as the host's do (-1 or null, and errno), and the
// host's own calls serve for descriptors and streams. A file that nobody may write is read-only for every user.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "koda/status.h"

namespace koda {

// A directory cannot be opened. A file never takes the number of a closed standard stream, where it would be treated as
// the console.
KODA_API int openFile(std::string_view path, int flags, int permissions = 0666);
KODA_API FILE* openStream(std::string_view path, const char* mode);
KODA_API int accessFile(std::string_view path, int mode);
KODA_API int statFile(std::string_view path, struct stat* status);
KODA_API int makeDirectory(std::string_view path);
// Fails when `to` exists.
KODA_API int renameFile(std::string_view from, std::string_view to);
KODA_API int removeFile(std::string_view path);

// The standard streams 0 to 2 stay open for the whole life of the process: whatever opens a descriptor, a library
// too, would otherwise take the number of a closed one, and get the output that still goes to it.
// Opens each that the parent left closed on the null device. The launchers call it first thing, before the virtual
// machine's start calls keepStandardStreams.
KODA_API void openStandardStreams();

// A new descriptor of a file or a socket with the number of a standard stream is moved above them, and the original
// closed: whatever still uses the standard stream must never reach it. It answers -1, with errno, when it fails, and
// passes -1 through.
KODA_API int aboveStandardStreams(int descriptor);

// Goes through the entries of one directory, "." and ".." apart, in no particular order.
class KODA_API DirectorySearch {
  public:
    struct Entry {
        std::string name;
        bool isDirectory;  // else an ordinary file: devices and the like are passed over
    };

    explicit DirectorySearch(std::string_view directory);
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    // None at the end, and when the directory cannot be read.
    std::optional<Entry> next();

  private:
    void* stream_;
};

}  // namespace koda
