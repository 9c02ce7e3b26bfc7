// What classes compiled to machine code would call. The list of such classes is empty.
#pragma once

#include "interpreter.h"

void InstallCompiledClasses();
int InstallCompiledStrings(int value);

// The invoker of a method whose `code` is a function of the method and up to six words.
bool CallCompiled(Handle* object, methodblock* mb, int args_size, ExecEnv* ee);

Handle* New(ClassClass* cb);
Handle* NewPrimTypeArray(int type, int32_t count);

// These know superclasses only, not interfaces. Null passes both; a failed cast ends the process.
Handle* CheckCast(Handle* object, ClassClass* cb);
int InstanceOf(Handle* object, ClassClass* cb);

// The characters are not copied. They lie in the low region, outside the heap.
Hjava_lang_String* StringObject(unicode* characters, int32_t length);

[[noreturn]] void Throw(Handle* exception);
[[noreturn]] void ThrowArrayLengthException();
