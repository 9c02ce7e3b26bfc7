// The native methods of the core classes. Those of java.lang.Thread are declared in threads.h.
#pragma once

#include "exceptions.h"
#include "oobj.h"

// ---- Instance layouts ----

struct Classjava_io_File {
    // A null here makes pathOf raise a null pointer exception before an access check runs.
    Ptr32<Hjava_lang_String> path;
};
// Gives the handle type Hjava_io_File, whose body unhand reaches. The natives test the class with
// requireInstance before they read the path.
HandleTo(java_io_File);

struct Classjava_io_FileInputStream {
    // The open natives return a descriptor and do not store it here, so their Java caller has to.
    // Closing works on this field, through its address.
    int32_t fd;
};
HandleTo(java_io_FileInputStream);

struct Classjava_io_FileOutputStream {
    // The three stream structs have the same layout but are separate types, so that the fieldOf
    // overloads can pick the class name that belongs to each.
    int32_t fd;
};
HandleTo(java_io_FileOutputStream);

struct Classjava_io_RandomAccessFile {
    // One descriptor serves reading, writing and seeking, so all of them move the same file
    // position.
    int32_t fd;
};
HandleTo(java_io_RandomAccessFile);

// Each name goes with one of the handle types above. The stream natives compare a stream with its
// own name before they use fd, and Object's copy and clone go through all three to find objects
// that hold a descriptor. A new class with a descriptor needs its place in both.
constexpr const char* kFileInputStreamClass = "java/io/FileInputStream";
constexpr const char* kFileOutputStreamClass = "java/io/FileOutputStream";
constexpr const char* kRandomAccessFileClass = "java/io/RandomAccessFile";

struct Classjava_util_Date {
    stack_item value[2];  // a long
};
HandleTo(java_util_Date);

// ---- Natives ----

float java_io_DataInputStream_int2float(Handle*, int32_t bits);
// The bits are taken as they stand and not converted as a number: 4607182418800017408, which is
// 0x3FF0000000000000, gives 1.0.
double java_io_DataInputStream_long2double(Handle*, int64_t bits);

int32_t java_io_DataOutputStream_float2int(Handle*, float value);
// Undoes long2double. The bits of a NaN are passed on too, and not replaced by one standard
// pattern.
int64_t java_io_DataOutputStream_double2long(Handle*, double value);

Hjava_lang_String* java_io_File_getSeparator(Hjava_io_File*);
Hjava_lang_String* java_io_File_getPathSeparator(Hjava_io_File*);
bool java_io_File_exists(Hjava_io_File* self);
bool java_io_File_canWrite(Hjava_io_File* self);
bool java_io_File_canRead(Hjava_io_File* self);
bool java_io_File_isFile(Hjava_io_File* self);
bool java_io_File_isDirectory(Hjava_io_File* self);
// In seconds, as st_mtime counts them, and 0 when the file's status cannot be had.
int32_t java_io_File_lastModified(Hjava_io_File* self);
// A failed sysMkdir gives false whatever the cause, so false does not say that the directory is
// absent.
bool java_io_File_mkdir(Hjava_io_File* self);
bool java_io_File_renameTo(Hjava_io_File* self, Hjava_io_File* dest);
HArrayOfObject* java_io_File_list(Hjava_io_File* self);
void java_io_File_setReadACL(Hjava_io_File*, Hjava_lang_String* text);
Hjava_lang_String* java_io_File_getReadACL(Hjava_io_File*);
void java_io_File_setWriteACL(Hjava_io_File*, Hjava_lang_String* text);
Hjava_lang_String* java_io_File_getWriteACL(Hjava_io_File*);
void java_io_File_setExecACL(Hjava_io_File*, Hjava_lang_String* text);
void java_io_File_setAccessErrorHandler(Hjava_io_File*, Handle* handler);

// Returns a new descriptor. A file that cannot be opened raises an IOException with its name as
// the message, and a null name raises a null pointer exception.
int32_t java_io_FileInputStream_open(Hjava_io_FileInputStream* self, Hjava_lang_String* name);
// Returns the given number itself, so the stream shares that descriptor and does not get a
// duplicate.
int32_t java_io_FileInputStream_openfd(Hjava_io_FileInputStream* self, int32_t fd);
// Gives 0 to 255 for a byte and -1 at the end of the file.
int32_t java_io_FileInputStream_read(Hjava_io_FileInputStream* self);
// Gives the count of bytes read, which may be less than len, or -1 at the end of the file. It
// gives 0 when len is not positive or off leaves no room.
int32_t java_io_FileInputStream_readBytes(Hjava_io_FileInputStream* self, HArrayOfByte* data, int32_t off, int32_t len);
// Seeks by n from the current position, so a negative n goes back. A descriptor that cannot seek,
// such as a pipe, raises an IOException.
int32_t java_io_FileInputStream_skip(Hjava_io_FileInputStream* self, int32_t n);
// Measures the distance from the position to the end of the file, so it too needs a descriptor
// that can seek.
int32_t java_io_FileInputStream_available(Hjava_io_FileInputStream* self);
void java_io_FileInputStream_close(Hjava_io_FileInputStream* self);

// Creates the file if there is none, and empties one that exists.
int32_t java_io_FileOutputStream_open(Hjava_io_FileOutputStream* self, Hjava_lang_String* name);
int32_t java_io_FileOutputStream_openfd(Hjava_io_FileOutputStream* self, int32_t fd);
// Writes the low eight bits of the argument: 257 writes the byte 1.
void java_io_FileOutputStream_write(Hjava_io_FileOutputStream* self, int32_t byte);
// Returns once all len bytes are written, or raises. It gives no count, so after an exception the
// caller cannot tell how many went out.
void java_io_FileOutputStream_writeBytes(Hjava_io_FileOutputStream* self, HArrayOfByte* data, int32_t off, int32_t len);
void java_io_FileOutputStream_close(Hjava_io_FileOutputStream* self);

// A writeable file is created if there is none, but one that exists keeps its contents, unlike
// with FileOutputStream.
int32_t java_io_RandomAccessFile_open(Hjava_io_RandomAccessFile* self, Hjava_lang_String* name, bool writeable);
int32_t java_io_RandomAccessFile_read(Hjava_io_RandomAccessFile* self);
// At the end of the file this gives 0, where FileInputStream gives -1.
int32_t java_io_RandomAccessFile_readBytes(Hjava_io_RandomAccessFile* self, HArrayOfByte* data, int32_t off,
                                           int32_t len);
void java_io_RandomAccessFile_write(Hjava_io_RandomAccessFile* self, int32_t byte);
void java_io_RandomAccessFile_writeBytes(Hjava_io_RandomAccessFile* self, HArrayOfByte* data, int32_t off, int32_t len);
int32_t java_io_RandomAccessFile_getFilePointer(Hjava_io_RandomAccessFile* self);
// Counts from the start of the file. A negative position raises, but one past the end is accepted
// and does not lengthen the file by itself.
void java_io_RandomAccessFile_seek(Hjava_io_RandomAccessFile* self, int32_t pos);
int32_t java_io_RandomAccessFile_length(Hjava_io_RandomAccessFile* self);
void java_io_RandomAccessFile_close(Hjava_io_RandomAccessFile* self);

Hjava_lang_Class* java_lang_Class_forName(Hjava_lang_Class*, Hjava_lang_String* name);
Handle* java_lang_Class_newInstance(Hjava_lang_Class* self);
Hjava_lang_String* java_lang_Class_getName(Hjava_lang_Class* self);
Hjava_lang_Class* java_lang_Class_getSuperclass(Hjava_lang_Class* self);
HArrayOfObject* java_lang_Class_getInterfaces(Hjava_lang_Class* self);
Handle* java_lang_Class_getClassLoader(Hjava_lang_Class* self);
bool java_lang_Class_isInterface(Hjava_lang_Class* self);

Hjava_lang_Class* java_lang_ClassLoader_defineClass(Handle* self, HArrayOfByte* data, int32_t offset, int32_t length);
void java_lang_ClassLoader_resolveClass(Handle* self, Hjava_lang_Class* c);
HArrayOfObject* java_lang_ClassLoader_getClassContext(Handle*);
void java_lang_ClassLoader_init(Handle* self);

// Reads the number that the text begins with, and raises a NumberFormatException if there is none.
Handle* java_lang_Double_valueOf(Handle*, Hjava_lang_String* s);

void java_lang_Exception_printStackTrace(Hjava_lang_Exception* self);
Hjava_lang_Exception* java_lang_Exception_fillInStackTrace(Hjava_lang_Exception* self);

Hjava_lang_String* java_lang_Float_toString(Handle*, float value);
Handle* java_lang_Float_valueOf(Handle*, Hjava_lang_String* s);

Handle* java_lang_Integer_valueOf(Handle*, Hjava_lang_String* s);

Handle* java_lang_Long_valueOf(Handle*, Hjava_lang_String* s);

double java_lang_Math_sin(Handle*, double x);
double java_lang_Math_cos(Handle*, double x);
double java_lang_Math_tan(Handle*, double x);
double java_lang_Math_asin(Handle*, double x);
double java_lang_Math_acos(Handle*, double x);
double java_lang_Math_atan(Handle*, double x);
double java_lang_Math_exp(Handle*, double x);
double java_lang_Math_log(Handle*, double x);
double java_lang_Math_sqrt(Handle*, double x);
double java_lang_Math_ceil(Handle*, double x);
double java_lang_Math_floor(Handle*, double x);
double java_lang_Math_rint(Handle*, double x);
double java_lang_Math_atan2(Handle*, double y, double x);
double java_lang_Math_annuity(Handle*, double, double);
double java_lang_Math_pow(Handle*, double base, double exponent);
void java_lang_Math_srandom(Handle*, int32_t seed);
double java_lang_Math_random(Handle*);

// The class of an array is looked up by a name built from its elements: for elements of class a/B
// the name is [La/B; and for elements that are arrays it is a bracket and their own class name.
Hjava_lang_Class* java_lang_Object_getClass(Handle* self);
// Comes from the handle and not from the fields, so a change to a field leaves it as it was.
int32_t java_lang_Object_hashCode(Handle* self);
// Writes into self. Both must be of the same class, or arrays of the same type and length: an
// array of 3 is not copied into one of 4.
void java_lang_Object_copy(Handle* self, Handle* src);
// A shallow copy: references are copied, not the objects behind them. For an object that is not an
// array, its own copy method is called by name, so a class that overrides copy decides what the
// clone holds.
Handle* java_lang_Object_clone(Handle* self);
Hjava_lang_String* java_lang_Object_toString(Handle* self);
void java_lang_Object_notify(Handle* self);
void java_lang_Object_notifyAll(Handle* self);
// A time of 0 waits without limit.
void java_lang_Object_wait(Handle* self, int32_t millis);
void java_lang_Object_enterMonitor(Handle* self);
void java_lang_Object_exitMonitor(Handle* self);

Hjava_lang_String* java_lang_String_int2String(Hjava_lang_String*, int32_t value);
Hjava_lang_String* java_lang_String_long2String(Hjava_lang_String*, int64_t value);
Hjava_lang_String* java_lang_String_float2String(Hjava_lang_String*, float value);
Hjava_lang_String* java_lang_String_double2String(Hjava_lang_String*, double value);

int32_t java_lang_System_nowMillis(Handle*);
int32_t java_lang_System_currentTime(Handle*);
int32_t java_lang_System_freeMemory(Handle*);
int32_t java_lang_System_totalMemory(Handle*);
void java_lang_System_gc(Handle*);
void java_lang_System_runFinalization(Handle*);
void java_lang_System_boolean_arraycopy(Handle*, Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos,
                                        int32_t length);
void java_lang_System_byte_arraycopy(Handle*, Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos, int32_t length);
void java_lang_System_short_arraycopy(Handle*, Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos,
                                      int32_t length);
void java_lang_System_char_arraycopy(Handle*, Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos, int32_t length);
void java_lang_System_int_arraycopy(Handle*, Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos, int32_t length);
void java_lang_System_long_arraycopy(Handle*, Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos, int32_t length);
void java_lang_System_float_arraycopy(Handle*, Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos,
                                      int32_t length);
void java_lang_System_double_arraycopy(Handle*, Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos,
                                       int32_t length);
void java_lang_System_object_arraycopy(Handle*, Handle* src, int32_t srcpos, Handle* dst, int32_t dstpos,
                                       int32_t length);
void java_lang_System_exit(Handle*, int32_t status);
int32_t java_lang_System_exec0(Handle*, Hjava_lang_String* name, int32_t mode);
Hjava_lang_String* java_lang_System_getenv(Handle*, Hjava_lang_String* name);
Hjava_lang_String* java_lang_System_getCWD(Handle*);
Hjava_lang_String* java_lang_System_getOSName(Handle*);
void java_lang_System_traceInstructions(Handle*, int32_t on);
void java_lang_System_traceMethodCalls(Handle*, int32_t on);
void java_lang_System_profile(Handle*, int32_t on);
void java_lang_System_dumpProfile(Handle*);
void java_lang_System_dumpMon(Handle*, Handle*);

Hjava_lang_String* java_util_Date_toString(Hjava_util_Date* self);
int64_t java_util_Date_nowValue(Hjava_util_Date*);
int64_t java_util_Date_dateValue(Hjava_util_Date*, int32_t year, int32_t month, int32_t day, int32_t hours,
                                 int32_t minutes, int32_t seconds);

Hjava_lang_String* java_util_Linker_initialize(Handle*);
Hjava_lang_String* java_util_Linker_buildLibName(Handle*, Hjava_lang_String* path, Hjava_lang_String* filename);
void java_util_Linker_load(Handle*, Hjava_lang_String* filename);

// The slot is an index into the arrays of getFields and getValues, which go through the same table
// in the same order.
Handle* java_util_ObjectScope_getObject(Handle*, Handle* o, int32_t slot);
HArrayOfObject* java_util_ObjectScope_getFields(Handle*, Handle* o);
HArrayOfObject* java_util_ObjectScope_getMethods(Handle*, Handle* o);
HArrayOfObject* java_util_ObjectScope_getValues(Handle*, Handle* o);
