// Rewriting an instruction that names a constant into its quick form.
#pragma once

#include "interpreter.h"
#include "opcodes.h"

// Holds the "Code rewrite lock", which guards changes to code and to cells. No other lock is taken under it.
class RewriteLock {
  public:
    RewriteLock();
    ~RewriteLock();
    RewriteLock(const RewriteLock&) = delete;
    RewriteLock& operator=(const RewriteLock&) = delete;
};

void registerRewriteLock();

inline unsigned poolIndex(uint8_t opcode, const uint8_t* pc) {
    return kOpcodes[opcode].operands == Operands::Pool1 ? pc[1] : readU2(pc + 1);
}

// Resolves and rewrites the instruction at the current frame's `lastpc`, which then runs again; or raises.
void quicken(ExecEnv* ee);

// Raises IncompatibleClassChangeException. The detail is the class's name, then the formatted text.
void raiseClassChange(ExecEnv* ee, const ClassClass* cb, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Whether code of the current frame may make instances of the class; raises otherwise.
bool checkInstantiable(ExecEnv* ee, ClassClass* cb, const char* name);
