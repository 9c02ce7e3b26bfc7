// Directory reading, which Koda's C runtime lacks. Only ordinary files are listed.
#pragma once

#include <cstdint>

#include "koda/paths.h"

namespace md {

struct dirent {
    int32_t d_ino;
    int32_t d_off;
    uint16_t d_reclen;
    char d_name[koda::kPathBufferSize];
};

// One search. Searches are independent of each other.
struct DIR;

// Null, with the reason on standard output, when the path is no directory.
DIR* opendir(const char* path);
// Null at the end. The entry is valid until the next call for this search.
dirent* readdir(DIR* dir);
void rewinddir(DIR* dir);
int closedir(DIR* dir);

}  // namespace md
