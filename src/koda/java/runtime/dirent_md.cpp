// Directory reading.
#include "dirent_md.h"

#include <cstdio>
#include <new>

#include "io_md.h"
#include "koda/files.h"

namespace md {

// Lists the files of a directory, leaving out its subdirectories. opendir checks the path and
// makes the DIR, readdir moves its search on, and closedir frees it. The one entry inside is
// filled anew by each successful readdir, so a returned pointer holds good only until the next
// call or closedir.
struct DIR {
    koda::DirectorySearch search;
    dirent entry{};
};

DIR* opendir(const char* path) {
    struct stat status;
    if (sysStat(path, &status) != 0) {
        std::printf("opendir: invalid path (%s)\n", path);
        return nullptr;
    }
    if (!S_ISDIR(status.st_mode)) {
        std::printf("opendir: file (%s) is not a directory\n", path);
        return nullptr;
    }
    DIR* dir = new (std::nothrow) DIR{koda::DirectorySearch(path)};
    if (!dir) std::printf("opendir: out of memory\n");
    return dir;
}

dirent* readdir(DIR* dir) {
    if (!dir) {
        std::printf("unable to readdir without doing an opendir\n");
        return nullptr;
    }
    while (auto found = dir->search.next()) {
        if (found->isDirectory) continue;
        // A name too long for d_name is cut, and still ends in a null.
        std::snprintf(dir->entry.d_name, sizeof dir->entry.d_name, "%s", found->name.c_str());
        return &dir->entry;
    }
    return nullptr;
}

void rewinddir(DIR*) { std::printf("posix rewinddir called and not implemented\n"); }

// A null gets a message and, as delete ignores it, the same 0.
int closedir(DIR* dir) {
    if (!dir) std::printf("must use opendir before trying to closedir\n");
    delete dir;
    return 0;
}

}  // namespace md
