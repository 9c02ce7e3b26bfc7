// The class verifier. Its reports go to standard error; it raises nothing itself.
#pragma once

#include "oobj.h"

// Checks a class that is laid out and whose code has not run, and marks it verified when it passes. Safe on any
// thread. It may look up other classes, through the class's loader: the caller must not hold the class lock.
bool VerifyClass(ClassClass* cb);

// 1 traces the dataflow on standard output, 2 with class names.
extern int verify_verbose;

// How many words the dataflow's merges have had to join because they differed, in all classes so far; for tests.
uint64_t verifierJoinedWords();

// How many bytes the dataflow has kept for the entries of exception tables while it ran, summed over the methods so
// far; for tests.
uint64_t verifierHandlerBytes();

// How many states the dataflow has merged into the records of exception handlers, in all classes so far; for tests.
uint64_t verifierHandlerMerges();
