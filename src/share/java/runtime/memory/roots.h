// Where marking starts.
#pragma once

#include "memory/marker.h"

// Stacks, registers, Java frames, thread objects, and pending and posted exceptions.
void scanThreads(Marker& marker);
// Constants, statics, and the objects that a class record names.
void scanClasses(Marker& marker);
// Every GlobalRoot, what the preallocated exceptions hold, and the objects whose monitors are in use.
void scanNativeRoots(Marker& marker);
// The handles of the bodies that the stacks point into.
void scanHandles(Marker& marker);
