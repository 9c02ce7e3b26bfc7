// The lister: a class as text on standard output. Whatever the reader has accepted can be listed.
#pragma once

#include "oobj.h"

struct DecodeOptions {
    bool PrintCode = false;
    bool PrintAsC = false;
    bool PrintPrivate = false;
    bool decode_verbose = false;
};

inline const char* kindOf(const ClassClass* cb) { return cb->access & ACC_INTERFACE ? "interface" : "class"; }

// The members as Java declarations, and their code.
void PrintClassSequence(const ClassClass* cb, const DecodeOptions& options);
// The members as C declarations.
void PrintClassSequenceAsC(const ClassClass* cb);

// One line for each instruction.
void PrintCodeSequence(const methodblock& mb);
// The text of a String entry, in quotes.
void PrintStringConstant(const ClassClass* cb, unsigned index);
