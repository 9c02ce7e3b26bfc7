// The one table of the virtual machine's own natives. Each gets an exported stub, and an entry for the lookup by name.
#include <cstring>

#include "natives.h"
#include "stubs.h"
#include "threads.h"

// Expands one list of natives three times: into the stubs, into an array of their names and into
// an array of their addresses. The lookup finds a name in the first array and returns the address
// at the same index in the second. The two stay in step because they come from the same list in
// the same order, so a native is added or removed here and nowhere else. The second argument says
// whether the native is static or an instance method; only the expansion that defines the stubs
// can make use of it, as the two arrays drop it.
#define BUILT_IN_NATIVES(X)                               \
    X(java_io_DataInputStream_int2float, kInstance)       \
    X(java_io_DataInputStream_long2double, kInstance)     \
    X(java_io_DataOutputStream_float2int, kInstance)      \
    X(java_io_DataOutputStream_double2long, kInstance)    \
    X(java_io_File_getSeparator, kStatic)                 \
    X(java_io_File_getPathSeparator, kStatic)             \
    X(java_io_File_exists, kInstance)                     \
    X(java_io_File_canWrite, kInstance)                   \
    X(java_io_File_canRead, kInstance)                    \
    X(java_io_File_isFile, kInstance)                     \
    X(java_io_File_isDirectory, kInstance)                \
    X(java_io_File_lastModified, kInstance)               \
    X(java_io_File_mkdir, kInstance)                      \
    X(java_io_File_renameTo, kInstance)                   \
    X(java_io_File_list, kInstance)                       \
    X(java_io_File_setReadACL, kStatic)                   \
    X(java_io_File_getReadACL, kStatic)                   \
    X(java_io_File_setWriteACL, kStatic)                  \
    X(java_io_File_getWriteACL, kStatic)                  \
    X(java_io_File_setExecACL, kStatic)                   \
    X(java_io_File_setAccessErrorHandler, kStatic)        \
    X(java_io_FileInputStream_open, kInstance)            \
    X(java_io_FileInputStream_openfd, kInstance)          \
    X(java_io_FileInputStream_read, kInstance)            \
    X(java_io_FileInputStream_readBytes, kInstance)       \
    X(java_io_FileInputStream_skip, kInstance)            \
    X(java_io_FileInputStream_available, kInstance)       \
    X(java_io_FileInputStream_close, kInstance)           \
    X(java_io_FileOutputStream_open, kInstance)           \
    X(java_io_FileOutputStream_openfd, kInstance)         \
    X(java_io_FileOutputStream_write, kInstance)          \
    X(java_io_FileOutputStream_writeBytes, kInstance)     \
    X(java_io_FileOutputStream_close, kInstance)          \
    X(java_io_RandomAccessFile_open, kInstance)           \
    X(java_io_RandomAccessFile_read, kInstance)           \
    X(java_io_RandomAccessFile_readBytes, kInstance)      \
    X(java_io_RandomAccessFile_write, kInstance)          \
    X(java_io_RandomAccessFile_writeBytes, kInstance)     \
    X(java_io_RandomAccessFile_getFilePointer, kInstance) \
    X(java_io_RandomAccessFile_seek, kInstance)           \
    X(java_io_RandomAccessFile_length, kInstance)         \
    X(java_io_RandomAccessFile_close, kInstance)          \
    X(java_lang_Class_forName, kStatic)                   \
    X(java_lang_Class_newInstance, kInstance)             \
    X(java_lang_Class_getName, kInstance)                 \
    X(java_lang_Class_getSuperclass, kInstance)           \
    X(java_lang_Class_getInterfaces, kInstance)           \
    X(java_lang_Class_getClassLoader, kInstance)          \
    X(java_lang_Class_isInterface, kInstance)             \
    X(java_lang_ClassLoader_defineClass, kInstance)       \
    X(java_lang_ClassLoader_resolveClass, kInstance)      \
    X(java_lang_ClassLoader_getClassContext, kStatic)     \
    X(java_lang_ClassLoader_init, kInstance)              \
    X(java_lang_Double_valueOf, kStatic)                  \
    X(java_lang_Exception_printStackTrace, kInstance)     \
    X(java_lang_Exception_fillInStackTrace, kInstance)    \
    X(java_lang_Float_toString, kStatic)                  \
    X(java_lang_Float_valueOf, kStatic)                   \
    X(java_lang_Integer_valueOf, kStatic)                 \
    X(java_lang_Long_valueOf, kStatic)                    \
    X(java_lang_Math_sin, kStatic)                        \
    X(java_lang_Math_cos, kStatic)                        \
    X(java_lang_Math_tan, kStatic)                        \
    X(java_lang_Math_asin, kStatic)                       \
    X(java_lang_Math_acos, kStatic)                       \
    X(java_lang_Math_atan, kStatic)                       \
    X(java_lang_Math_exp, kStatic)                        \
    X(java_lang_Math_log, kStatic)                        \
    X(java_lang_Math_sqrt, kStatic)                       \
    X(java_lang_Math_ceil, kStatic)                       \
    X(java_lang_Math_floor, kStatic)                      \
    X(java_lang_Math_rint, kStatic)                       \
    X(java_lang_Math_atan2, kStatic)                      \
    X(java_lang_Math_annuity, kStatic)                    \
    X(java_lang_Math_pow, kStatic)                        \
    X(java_lang_Math_srandom, kStatic)                    \
    X(java_lang_Math_random, kStatic)                     \
    X(java_lang_Object_getClass, kInstance)               \
    X(java_lang_Object_hashCode, kInstance)               \
    X(java_lang_Object_copy, kInstance)                   \
    X(java_lang_Object_clone, kInstance)                  \
    X(java_lang_Object_toString, kInstance)               \
    X(java_lang_Object_notify, kInstance)                 \
    X(java_lang_Object_notifyAll, kInstance)              \
    X(java_lang_Object_wait, kInstance)                   \
    X(java_lang_Object_enterMonitor, kInstance)           \
    X(java_lang_Object_exitMonitor, kInstance)            \
    X(java_lang_String_int2String, kStatic)               \
    X(java_lang_String_long2String, kStatic)              \
    X(java_lang_String_float2String, kStatic)             \
    X(java_lang_String_double2String, kStatic)            \
    X(java_lang_System_nowMillis, kStatic)                \
    X(java_lang_System_currentTime, kStatic)              \
    X(java_lang_System_freeMemory, kStatic)               \
    X(java_lang_System_totalMemory, kStatic)              \
    X(java_lang_System_gc, kStatic)                       \
    X(java_lang_System_runFinalization, kStatic)          \
    X(java_lang_System_boolean_arraycopy, kStatic)        \
    X(java_lang_System_byte_arraycopy, kStatic)           \
    X(java_lang_System_short_arraycopy, kStatic)          \
    X(java_lang_System_char_arraycopy, kStatic)           \
    X(java_lang_System_int_arraycopy, kStatic)            \
    X(java_lang_System_long_arraycopy, kStatic)           \
    X(java_lang_System_float_arraycopy, kStatic)          \
    X(java_lang_System_double_arraycopy, kStatic)         \
    X(java_lang_System_object_arraycopy, kStatic)         \
    X(java_lang_System_exit, kStatic)                     \
    X(java_lang_System_exec0, kStatic)                    \
    X(java_lang_System_getenv, kStatic)                   \
    X(java_lang_System_getCWD, kStatic)                   \
    X(java_lang_System_getOSName, kStatic)                \
    X(java_lang_System_traceInstructions, kStatic)        \
    X(java_lang_System_traceMethodCalls, kStatic)         \
    X(java_lang_System_profile, kStatic)                  \
    X(java_lang_System_dumpProfile, kStatic)              \
    X(java_lang_System_dumpMon, kStatic)                  \
    X(java_lang_Thread_currentThread, kStatic)            \
    X(java_lang_Thread_yield, kStatic)                    \
    X(java_lang_Thread_sleep, kStatic)                    \
    X(java_lang_Thread_start, kInstance)                  \
    X(java_lang_Thread_postException, kInstance)          \
    X(java_lang_Thread_stop, kInstance)                   \
    X(java_lang_Thread_isAlive, kInstance)                \
    X(java_lang_Thread_suspend, kInstance)                \
    X(java_lang_Thread_resume, kInstance)                 \
    X(java_lang_Thread_setThreadPriority, kInstance)      \
    X(java_lang_Thread_activeCount, kStatic)              \
    X(java_lang_Thread_enumerate, kStatic)                \
    X(java_lang_Thread_countStackFrames, kInstance)       \
    X(java_util_Date_toString, kInstance)                 \
    X(java_util_Date_nowValue, kStatic)                   \
    X(java_util_Date_dateValue, kStatic)                  \
    X(java_util_Linker_initialize, kStatic)               \
    X(java_util_Linker_buildLibName, kStatic)             \
    X(java_util_Linker_load, kStatic)                     \
    X(java_util_ObjectScope_getObject, kStatic)           \
    X(java_util_ObjectScope_getFields, kStatic)           \
    X(java_util_ObjectScope_getMethods, kStatic)          \
    X(java_util_ObjectScope_getValues, kStatic)

// Must come before the arrays, which take the addresses of these functions. It also stands outside
// the unnamed namespace, which would give the stubs internal linkage and hide them from other
// modules.
BUILT_IN_NATIVES(DEFINE_STUB)

namespace {

// Adjacent literals join into one, so java_lang_Math_sin gives the text "java_lang_Math_sin_stub".
// The comma belongs to the macro: the list itself has no separators, and the closing element can
// follow the last entry directly.
#define STUB_NAME(native, kind) #native "_stub",
// Pastes the same suffix onto the name as a token, so the text and the function agree for each
// entry. A change of suffix has to be made in both macros, and must match the name that
// DEFINE_STUB gives to the function.
#define STUB_ADDRESS(native, kind) native##_stub,

// The empty text at the end marks where the search stops. No entry can be mistaken for it, since
// each name has at least its suffix.
constexpr const char* localname[] = {BUILT_IN_NATIVES(STUB_NAME) ""};
// The closing null has the same index as the empty text above. That is how a search that finds
// nothing gives null without a separate test, so the two closing elements must be kept or removed
// together.
constexpr NativeStub localaddr[] = {BUILT_IN_NATIVES(STUB_ADDRESS) nullptr};

}  // namespace

// Takes the whole stub name, suffix included, and compares it exactly; "java_lang_Math_sin" alone
// finds nothing. The signature plays no part, so two natives of one class that share a name could
// not be told apart here. The name must not be null, as strcmp reads it. The arrays are constant,
// so threads can search at the same time without a lock.
NativeStub findBuiltInStub(const char* name) {
    // The test for the end comes first in the loop: without it, an unknown name would carry the
    // index past the array. For "java_io_DataInputStream_long2double_stub" the first entry
    // differs, the second matches, and the loop stops with i at 1.
    size_t i = 0;
    while (*localname[i] && std::strcmp(localname[i], name) != 0) ++i;
    // Here i is the index of the match or of the closing element, and both are valid in this
    // array.
    return localaddr[i];
}
