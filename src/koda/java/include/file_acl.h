// Trust, and the lists of directories in which code from a class loader may read and write.
//
// An entry covers itself and what lies below it. Paths are compared as the files that they name: after "..", the
// /C:/ form and symbolic links have been resolved. Any thread may use the lists while another changes them.
#pragma once

#include <optional>
#include <string>

#include "oobj.h"

// Whether any method on the calling thread's stack belongs to a class with a loader.
VM_EXPORT int classLoadersInStack();
// Whether the method that called the running native does, or that method's caller; also when it has no caller.
int currentClassHasClassLoader();

// `value` may be null. Once a list exists, these refuse code from a loader with an exception.
void initReadACL(Hjava_lang_String* value);
void initWriteACL(Hjava_lang_String* value);
void initExecACL(Hjava_lang_String* value);

// The texts as last set; empty before that.
std::string getReadACL();
std::string getWriteACL();

// The handler decides about paths outside the lists. There is only ever one: a second is refused with an exception,
// and so is one that code from a loader both defines and registers.
void setAccessErrorHandler(Handle* handler);

// These give the path that the caller is to use, which is the very one that was checked, or none for a refusal. An
// exception from the handler refuses, and stays pending.
std::optional<std::string> checkForReadAccess(const char* path);
std::optional<std::string> checkForWriteAccess(const char* path);
// As for writing, but code from a loader may not move a symbolic link: it could put one into a path that another of its
// threads has had checked and is about to open.
std::optional<std::string> checkForMoveAccess(const char* path);

// The write list alone, whoever is calling, and without the handler.
VM_EXPORT int checkWriteAccess(const char* path);
