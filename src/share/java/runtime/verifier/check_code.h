// The bytecode verifier. check_code.cpp decodes a method and checks its operands; dataflow.cpp then finds the types at
// each instruction, with effects.cpp saying what an instruction does to them.
#pragma once

#include "opcodes.h"
#include "verifier/types.h"

namespace verifier {

// Checks every method that has code, and reports the faults of each.
bool verify_class_codes(ClassClass* cb);

// Ends the checking of an instruction or a method.
struct Fault {
    std::string message;  // may be empty
};

inline void require(bool condition, const char* message) {
    if (!condition) throw Fault{message};
}

void report(const methodblock& mb, const std::string& message);

// From here on, instructions are known by their numbers rather than their offsets.
struct DecodedInstruction {
    int offset;
    int opcode;                // a load or store in its long form
    int operand = 0;           // a register, a pool index, or the first of the targets
    int operand2 = 0;          // the dimensions of a multianewarray, the argument words of an invokeinterface
    Type type{};               // what the instruction makes or casts to
    std::vector<int> targets;  // a switch's default comes last
};

struct Handler {
    int start, end, handler;
    Type caught;
};

struct Method {
    const methodblock& mb;
    Types& types;
    MethodType type;
    bool isConstructor = false;  // of an instance
    bool thisStartsUninitialized = false;
    std::vector<DecodedInstruction> instructions{};
    std::vector<Handler> handlers{};
};

// One type for each word. The registers beyond those listed have never been written.
struct State {
    std::vector<Type> stack;
    std::vector<Type> registers;
    bool constructed = true;  // false in a constructor that may not have called <init> on its object yet
};

// These throw a Fault.
void run_dataflow(const Method& method);
void applyInstruction(const Method& method, const DecodedInstruction& instruction, State& state);

// An object made by new whose class needs no constructor counts as initialized, once that matters: its class is only
// looked up then. These give such a word, and every such word, its class.
Type settled(const Method& method, Type word);
void settle(const Method& method, std::span<Type> words);

// Tells the return addresses among these words that the registers have been written.
void noteWritten(Types& types, std::span<Type> words, const RegisterSet& registers);

}  // namespace verifier
