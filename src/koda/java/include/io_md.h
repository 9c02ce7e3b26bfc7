// Files as the natives see them: paths may use '/', and console output gets its carriage returns.
// A path of 260 characters or more fails with ENAMETOOLONG. None of these calls is a safe point: a Java thread
// makes those that may block inside a BlockingRegion.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <span>
#include <string_view>

// Copies src with every '/' turned into '\'. False, and dst empty, when it does not fit.
bool sysConvertPath(std::span<char> dst, const char* src);

// Turns the form /C:/dir/file into C:/dir/file, and leaves any other path alone.
std::string_view withoutSlashBeforeDrive(std::string_view path);

// Also takes a path of the form /C:/dir/file.
int sysOpen(const char* path, int flags, int mode);
int sysRead(int fd, void* buf, int n);
// The result counts bytes of buf, not the carriage returns added on descriptors 1 and 2.
int sysWrite(int fd, const void* buf, int n);
int sysClose(int fd);

// mode: 0 existence, 2 write, 4 read.
int sysAccess(const char* path, int mode);
int sysStat(const char* path, struct stat* status);
int sysMkdir(const char* path, int mode);
// Fails when `to` exists.
int sysRename(const char* from, const char* to);
