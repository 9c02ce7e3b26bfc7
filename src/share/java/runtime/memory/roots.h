// Where marking starts.
#pragma once

#include "memory/marker.h"

// The end of the calling thread's stack. It need not have a record: the first thread collects before it has.
const void* ownStackBase();

// Stacks, registers, Java frames, thread objects, and pending and posted exceptions.
// `own` is where the collecting thread entered the collector.
void scanThreads(Marker& marker, const CallerState& own);
// Constants, statics, and the objects that a class record names.
void scanClasses(Marker& marker);
// Every GlobalRoot, what the preallocated exceptions hold, and the objects whose monitors are in use.
void scanNativeRoots(Marker& marker);
// The handles of the bodies that the stacks point into.
void scanHandles(Marker& marker);
