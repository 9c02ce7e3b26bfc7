// What classes compiled to machine code would call. The list of such classes is empty.
#pragma once

#include "interpreter.h"

void InstallCompiledClasses();
int InstallCompiledStrings(int value);

// The invoker of a method whose `code` is a function of the method and up to six words.
VM_EXPORT bool CallCompiled(Handle* object, methodblock* mb, int args_size, ExecEnv* ee);

VM_EXPORT Handle* New(ClassClass* cb);
VM_EXPORT Handle* NewPrimTypeArray(int type, int32_t count);

// These know superclasses only, not interfaces. Null passes both; a failed cast ends the process.
VM_EXPORT Handle* CheckCast(Handle* object, ClassClass* cb);
VM_EXPORT int InstanceOf(Handle* object, ClassClass* cb);

// The characters are not copied. They lie in the low region, outside the heap.
VM_EXPORT Hjava_lang_String* StringObject(unicode* characters, int32_t length);

VM_EXPORT __attribute__((noreturn)) void Throw(Handle* exception);
VM_EXPORT __attribute__((noreturn)) void ThrowArrayLengthException();
