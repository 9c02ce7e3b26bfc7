// The trace of instructions and calls, on standard output.
#pragma once

#include <string>

#include "interpreter/cell.h"
#include "options.h"

inline bool tracing() { return __builtin_expect(trace.load(std::memory_order_relaxed) != 0, 0); }

// class.method(file:line)
std::string positionText(uint8_t* pc, methodblock* mb);

// "Entering", "Leaving" or "Catch at", and the position.
[[gnu::cold]] void tracePosition(const char* event, uint8_t* pc, methodblock* mb);

// A line behind the thread and the address of the current frame's last instruction.
[[gnu::cold]] void traceLine(ExecEnv* ee, const char* format, ...) __attribute__((format(printf, 2, 3)));

[[gnu::cold]] void traceCall(ExecEnv* ee, const methodblock* mb);
void traceFieldResolved(ExecEnv* ee, uint8_t opcode, const fieldblock* fb);
void traceMethodResolved(ExecEnv* ee, uint8_t opcode, const methodblock* mb);
void traceInterfaceResolved(ExecEnv* ee, uint32_t memberId);
void traceNewFromName(ExecEnv* ee, const ClassClass* cb, Handle* object);
void traceConstruction(const char* classname, Handle* object);

// The line of one instruction. It is made before the instruction runs, to see the operands, and finished afterwards,
// to see the result. An instruction that raises has no line.
class InstructionTrace {
  public:
    InstructionTrace(ExecEnv* ee, const Cell& cell);
    void finish() const;

  private:
    static constexpr int kRemembered = 4;

    // The word this many below the top before the instruction, and after it.
    const stack_item* before(int depth) const { return operands_ + kRemembered - depth; }
    const stack_item* after(int depth) const { return frame_->optop - depth; }

    std::string value(char type, const stack_item* words) const;
    std::string result(char type) const;
    std::string operand(char type) const;

    void printConstant() const;
    void printLocal() const;
    void printElement() const;
    void printComputation() const;
    void printBranch() const;
    void printDeparture() const;
    void printField() const;
    void printOther() const;

    ExecEnv* ee_;
    JavaFrame* frame_;
    const Cell& cell_;
    uint8_t opcode_ = 0;
    const char* name_ = nullptr;  // null when there is nothing left to print
    stack_item operands_[kRemembered] = {};
};
