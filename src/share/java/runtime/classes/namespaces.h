// What class names mean to each loader.
//
// The verifier knows types by name only. For that to be sound, a name must mean one class to all the classes of a
// loader, however often the loader is asked, and the same class on both sides of a link between two loaders. So the
// first meaning of a name is kept for good, and a link joins the meanings of the names in its signature: whichever
// side learns one first decides it for both. Nothing here runs Java code.
#pragma once

#include "oobj.h"

// Null while the loader's classes have given the name no meaning.
ClassClass* boundClass(const Handle* loader, const char* name);

// Makes the class's name mean that class to the loader. False when it means another already.
bool bindName(const Handle* loader, ClassClass* cb);

// Whether code of `user` that goes by this class's name may be given an instance of it.
bool answersToName(const ClassClass* user, ClassClass* cb);

// False when a name in the signature means different classes to the two.
bool shareNames(const ClassClass* a, const ClassClass* b, const char* signature);
