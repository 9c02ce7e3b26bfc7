// A method's bytecode as it grows: labels, jumps, handlers, and how deep the stack gets.
#pragma once

#include "opcodes.h"
#include "pool.h"

namespace kasm {

// A label, or a number that stands in for one.
struct Target {
    std::string label;
    int number;
    Cursor place;
};

class Code {
  public:
    int size() const { return static_cast<int>(bytes_.data.size()); }

    // Whether execution may get to the end of what has been written.
    bool isOpen() const { return open_; }

    // Starts an instruction, whose operands the caller appends to the result.
    Bytes& emit(int opcode) { return emit(opcode, kOpcodes[opcode].pushes - kOpcodes[opcode].pops); }
    Bytes& emit(int opcode, int stackChange);

    void emitJump(int opcode, const Target& target);
    void appendOffset(const Target& target, int width);  // from the instruction last started

    std::string newLabel() { return std::to_string(++labelCount_); }  // no name in the text starts with a digit
    void defineLabel(const std::string& label, const Cursor& place);
    void addHandler(const Target& from, const Target& to, const Target& entry, int catchType);

    int maxStack() const;

    // The code and the exception table, as a Code attribute has them.
    void write(Bytes& out) const;

  private:
    struct Jump {
        Target target;
        int position;  // of the offset in the code
        int width;
    };

    struct Instruction {
        int opcode;
        int stackChange;
        std::vector<Jump> jumps{};
    };

    struct Handler {
        Target from, to, entry;
        int catchType;
    };

    int offsetOf(const Target& target, int base = 0) const;

    Bytes bytes_;
    std::map<int, Instruction> instructions_;  // by offset
    std::map<std::string, int> labels_;
    std::vector<Handler> handlers_;
    int labelCount_ = 0;
    bool open_ = true;
};

}  // namespace kasm
