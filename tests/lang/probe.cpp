// Natives of the test class Probe, which reach the exported helpers in ways that no built-in native does.
#include <fcntl.h>

#include "exceptions.h"
#include "file_acl.h"
#include "javastring.h"
#include "objects.h"
#include "stubs.h"

using String = Hjava_lang_String;

static String* Probe_make(Handle*, String* text, int32_t length) {
    return makeJavaString(text ? makeCString(text) : nullptr, length);
}

static String* Probe_cut(Handle*, String* text, int32_t size) {
    char buffer[16] = "untouched";
    return toJavaString(javaString2CString(text, buffer, size));
}

static String* Probe_copy(Handle*, String* text) {
    char* owned = allocCString(text);
    String* copy = toJavaString(owned);
    java_free(owned);
    return copy;
}

static void Probe_raise(Handle*, String* name, String* detail) {
    SignalError(nullptr, makeCString(name), detail ? makeCString(detail) : nullptr);
}

static String* Probe_raiseThenMakeString(Handle*) {
    SignalError(nullptr, "java/lang/IOException", "first");
    return toJavaString("result");
}

static void Probe_raiseTwice(Handle*) {
    SignalError(nullptr, "java/lang/IOException", "first");
    SignalError(nullptr, "java/lang/ArithmeticException", "second");
}

static Handle* Probe_classlessArray(Handle*) { return MakeObjectArray(nullptr, 1); }
static int32_t Probe_mayWrite(Handle*, String* path) { return checkWriteAccess(makeCString(path)); }

// As any library opens a file: the lowest free number.
static int32_t Probe_openPlainly(Handle*, String* path) {
    return open(makeCString(path), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

DEFINE_STUB(Probe_make, kStatic)
DEFINE_STUB(Probe_cut, kStatic)
DEFINE_STUB(Probe_copy, kStatic)
DEFINE_STUB(Probe_raise, kStatic)
DEFINE_STUB(Probe_raiseThenMakeString, kStatic)
DEFINE_STUB(Probe_raiseTwice, kStatic)
DEFINE_STUB(Probe_classlessArray, kStatic)
DEFINE_STUB(Probe_mayWrite, kStatic)
DEFINE_STUB(Probe_openPlainly, kStatic)
