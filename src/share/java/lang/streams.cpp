// The natives of FileInputStream, FileOutputStream and RandomAccessFile, which all keep a descriptor in `fd`.
#include <algorithm>
#include <csignal>

#include "io_md.h"
#include "koda/descriptors.h"
#include "natives.h"
#include "support.h"
#include "sys_api.h"

namespace {

// Opens, reads, writes, seeks and closes files for three stream classes. The natives other than
// open and openfd find the stream's fd field, and all of these but close go through onDescriptor,
// which holds the descriptor while a small function works on the plain number. Opening, reading,
// writing and closing run inside a blocking region. For the first three the region ends before an
// exception is raised.
constexpr int kFilePermissions = 0664;
constexpr int kEndOfFile = -1;

// ---- Descriptors ----

// A class that only borrows the name of a stream class has no descriptor.
template <class Stream>
int32_t* descriptorField(const Stream* stream, const char* className) {
    // Gives the address and not the number, since DescriptorUse and closeField work on the field
    // itself.
    return isSystemInstance(stream, className) ? &unhand(stream)->fd : nullptr;
}
// The overloads tie each handle type to its class name, so that generic code can take any of the
// three streams.
int32_t* fieldOf(const Hjava_io_FileInputStream* s) { return descriptorField(s, kFileInputStreamClass); }
int32_t* fieldOf(const Hjava_io_FileOutputStream* s) { return descriptorField(s, kFileOutputStreamClass); }
int32_t* fieldOf(const Hjava_io_RandomAccessFile* s) { return descriptorField(s, kRandomAccessFileClass); }

// Runs the call on the stream's descriptor, which stays open, whatever another thread closes, until the call ends.
auto onDescriptor(const auto* stream, auto call) {
    const koda::DescriptorUse fd(fieldOf(stream));
    // The result is computed before fd is destroyed, so the hold covers the whole call.
    return call(fd.get());
}

void closeStream(const auto* stream) {
    int32_t* field = fieldOf(stream);
    BlockingRegion blocking;
    if (field) koda::closeField(field);
}

int openBlocking(const std::string& path, int flags) {
    BlockingRegion blocking;
    // The permissions matter only when the flags include O_CREAT.
    return sysOpen(path.c_str(), flags, kFilePermissions);
}

int32_t openNamed(const Hjava_lang_String* name, int flags) {
    if (!name) return fail(kNullPointer);
    if (auto given = wholeCString(name, kMaxFileName)) {
        // Any flags but plain O_RDONLY are put to the write check, reading and writing together
        // included.
        auto path = permitted((flags == O_RDONLY ? checkForReadAccess : checkForWriteAccess)(given->c_str()));
        if (!path) return 0;
        // A failed open falls out of this block to the same exception as a name that wholeCString
        // refused. A path that was not permitted has already returned.
        if (int fd = openBlocking(*path, flags); fd >= 0) return fd;
    }
    return fail(kIOException, cutCString(name, kMaxFileName).c_str());
}

int32_t adoptDescriptor(int32_t fd) {
    // A bare number could name any descriptor the process has open, so classes with a class loader
    // may not pass one.
    if (currentClassHasClassLoader()) return fail(kIOException, kPermissionError);
    // Only the sign is tested, not whether the number is open.
    return fd >= 0 ? fd : fail(kIOException, "invalid file descriptor");
}

// ---- Reading and writing ----

// On Koda a closed pipe, or a file that cannot grow, fails the write and does not end the process.
[[gnu::constructor]] void ignoreWriteSignals() {
    // The write then returns an error, which writeAll turns into an IOException.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

int transferBlocking(int fd, std::span<int8_t> bytes, auto transfer) {
    BlockingRegion blocking;
    // The count may be less than asked for, and it is left to the callers to judge it.
    return transfer(fd, bytes.data(), static_cast<int>(bytes.size()));
}

// 0 at the end; negative after raising.
int readSome(int fd, std::span<int8_t> bytes) {
    int count = transferBlocking(fd, bytes, sysRead);
    if (count < 0) fail(kIOException, "read error");
    return count;
}

int32_t readByte(int fd) {
    int8_t byte;
    // The cast to unsigned makes the byte 0xFF read as 255, which keeps it apart from kEndOfFile.
    return readSome(fd, {&byte, 1}) == 1 ? static_cast<uint8_t>(byte) : kEndOfFile;
}

int32_t readBytes(int fd, const HArrayOfByte* data, int32_t off, int32_t len, int32_t resultAtEnd) {
    // A length of 0 tests off alone, because len is cut to fit next: with 10 bytes, off 8 and len
    // 5, two are read.
    if (!requireByteRange(data, off, 0)) return 0;
    len = std::min(len, obj_length(data) - off);
    // Has to return before the read: asking for no bytes gives 0, which would pass for the end of
    // the file.
    if (len <= 0) return 0;
    int count = readSome(fd, elementsOf(data).subspan(off, len));
    return count == 0 ? resultAtEnd : count;
}

void writeAll(int fd, std::span<int8_t> bytes) {
    while (!bytes.empty()) {
        int count = transferBlocking(fd, bytes, sysWrite);
        // Zero counts as a failure too, or the loop might never end. Bytes from earlier rounds
        // stay written.
        if (count <= 0) return SignalError(nullptr, kIOException, "write error");
        // A short write goes round again: 6 of 10 written leaves the last 4.
        bytes = bytes.subspan(count);
    }
}

void writeByte(int fd, int32_t value) {
    auto byte = static_cast<int8_t>(value);
    writeAll(fd, {&byte, 1});
}

void writeBytes(int fd, const HArrayOfByte* data, int32_t off, int32_t len) {
    // The range is not cut as in readBytes, and one that does not fit writes nothing.
    if (auto bytes = requireByteRange(data, off, len)) writeAll(fd, *bytes);
}

// ---- Positions ----

struct Extent {
    off_t position;
    off_t end;
};

std::optional<Extent> extentOf(int fd) {
    off_t position = lseek(fd, 0, SEEK_CUR);
    off_t end = position < 0 ? -1 : lseek(fd, 0, SEEK_END);
    // The end is found by moving there, so the old position has to be put back before the next
    // read or write. A pipe cannot seek and gives nullopt.
    if (end < 0 || lseek(fd, position, SEEK_SET) < 0) return std::nullopt;
    return Extent{position, end};
}

// The host's files can be longer than an int can say.
int32_t positionOrRaise(off_t position) {
    // A negative value stands for a failed lseek. 3000000000 raises as well, being above
    // 2147483647.
    if (position < 0 || position > INT32_MAX) return fail(kIOException);
    return static_cast<int32_t>(position);
}

}  // namespace

int32_t java_io_FileInputStream_open(Hjava_io_FileInputStream*, Hjava_lang_String* name) {
    return openNamed(name, O_RDONLY);
}
int32_t java_io_FileInputStream_openfd(Hjava_io_FileInputStream*, int32_t fd) { return adoptDescriptor(fd); }
int32_t java_io_FileInputStream_read(Hjava_io_FileInputStream* self) { return onDescriptor(self, readByte); }
void java_io_FileInputStream_close(Hjava_io_FileInputStream* self) { closeStream(self); }

int32_t java_io_FileInputStream_readBytes(Hjava_io_FileInputStream* self, HArrayOfByte* data, int32_t off,
                                          int32_t len) {
    return onDescriptor(self, [&](int fd) { return readBytes(fd, data, off, len, kEndOfFile); });
}

int32_t java_io_FileInputStream_skip(Hjava_io_FileInputStream* self, int32_t n) {
    return onDescriptor(self, [&](int fd) -> int32_t {
        off_t before = lseek(fd, 0, SEEK_CUR);
        off_t after = before < 0 ? -1 : lseek(fd, n, SEEK_CUR);
        if (after < 0) return fail(kIOException);
        // The difference fits an int, because the seek moved by n, which is one.
        return static_cast<int32_t>(after - before);
    });
}

int32_t java_io_FileInputStream_available(Hjava_io_FileInputStream* self) {
    auto extent = onDescriptor(self, extentOf);
    if (!extent) return fail(kIOException);
    // A position past the end gives a negative number: 100 - 120 is -20. A distance too large for
    // an int stops at INT32_MAX.
    return static_cast<int32_t>(std::clamp<off_t>(extent->end - extent->position, INT32_MIN, INT32_MAX));
}

int32_t java_io_FileOutputStream_open(Hjava_io_FileOutputStream*, Hjava_lang_String* name) {
    return openNamed(name, O_WRONLY | O_CREAT | O_TRUNC);
}

int32_t java_io_FileOutputStream_openfd(Hjava_io_FileOutputStream*, int32_t fd) { return adoptDescriptor(fd); }
void java_io_FileOutputStream_write(Hjava_io_FileOutputStream* self, int32_t byte) {
    onDescriptor(self, [&](int fd) { writeByte(fd, byte); });
}
void java_io_FileOutputStream_close(Hjava_io_FileOutputStream* self) { closeStream(self); }

void java_io_FileOutputStream_writeBytes(Hjava_io_FileOutputStream* self, HArrayOfByte* data, int32_t off,
                                         int32_t len) {
    onDescriptor(self, [&](int fd) { writeBytes(fd, data, off, len); });
}

int32_t java_io_RandomAccessFile_open(Hjava_io_RandomAccessFile*, Hjava_lang_String* name, bool writeable) {
    return openNamed(name, writeable ? O_RDWR | O_CREAT : O_RDONLY);
}

int32_t java_io_RandomAccessFile_read(Hjava_io_RandomAccessFile* self) { return onDescriptor(self, readByte); }

void java_io_RandomAccessFile_write(Hjava_io_RandomAccessFile* self, int32_t byte) {
    onDescriptor(self, [&](int fd) { writeByte(fd, byte); });
}

void java_io_RandomAccessFile_close(Hjava_io_RandomAccessFile* self) { closeStream(self); }

int32_t java_io_RandomAccessFile_readBytes(Hjava_io_RandomAccessFile* self, HArrayOfByte* data, int32_t off,
                                           int32_t len) {
    return onDescriptor(self, [&](int fd) { return readBytes(fd, data, off, len, 0); });
}

void java_io_RandomAccessFile_writeBytes(Hjava_io_RandomAccessFile* self, HArrayOfByte* data, int32_t off,
                                         int32_t len) {
    onDescriptor(self, [&](int fd) { writeBytes(fd, data, off, len); });
}

int32_t java_io_RandomAccessFile_getFilePointer(Hjava_io_RandomAccessFile* self) {
    return positionOrRaise(onDescriptor(self, [](int fd) { return lseek(fd, 0, SEEK_CUR); }));
}

void java_io_RandomAccessFile_seek(Hjava_io_RandomAccessFile* self, int32_t pos) {
    // The exception is raised after onDescriptor has let go of the descriptor.
    if (onDescriptor(self, [&](int fd) { return lseek(fd, pos, SEEK_SET); }) < 0) fail(kIOException);
}

int32_t java_io_RandomAccessFile_length(Hjava_io_RandomAccessFile* self) {
    auto extent = onDescriptor(self, extentOf);
    // The -1 makes positionOrRaise raise when there is no extent.
    return positionOrRaise(extent ? extent->end : -1);
}
