// The table beside a method's code, from which the interpreter runs.
//
// Each instruction has one cell, which holds its operand ready to use and the handler to run. A handler carries out
// its own cell, and perhaps the next few as well, and jumps to the handler after them. Every cell keeps a handler of
// its own, so a branch may land in the middle of such a sequence. Everything outside the loop (frames, handlers of
// exceptions, backtraces, the trace) speaks of code addresses, never of cells.
#pragma once

#include <atomic>

#include "interpreter.h"
#include "opcodes.h"

// Non-zero when the thread should leave its fast paths.
using Attention = std::atomic<uint32_t>;

// The arguments are the working registers. A handler that returns has left its state in the current frame.
using Handler = void (*)(const Cell* ip, stack_item* optop, stack_item* vars, JavaFrame* frame, ExecEnv* ee,
                         const Attention* attention);

// Instructions that differ only in how they spell an operand, or in a type that does not matter, share one opcode
// in cells.
constexpr Opcode kConstant = opc_sipush;
constexpr Opcode kConstant2 = opc_ldc2w_quick;
constexpr Opcode kLoad = opc_iload;
constexpr Opcode kLoad2 = opc_lload;
constexpr Opcode kStore = opc_istore;
constexpr Opcode kStore2 = opc_lstore;
constexpr Opcode kUnresolved = opc_ldc1;
constexpr Opcode kUndefined = opc_breakpoint;
// invokenonvirtual_quick of an <init>, which needs its own handler: no cell holds the unresolved form.
constexpr Opcode kConstruct = opc_invokenonvirtual;

inline bool within(uint8_t opcode, Opcode first, Opcode last) { return opcode >= first && opcode <= last; }

struct Cell {
    Handler handler;  // Written last, under the "Code rewrite lock"; read without it.
    union {
        int32_t word;    // a constant, an element type
        int64_t wide;    // a long or double constant
        uint32_t index;  // of a local or of a field's word
        struct {
            uint32_t index;
            int32_t amount;
        } increment;
        struct {
            uint32_t selector;  // a method-table slot, or an interface method's identifier
            uint32_t words;
        } call;
        const Cell* target;
        const uint8_t* table;  // of a switch
        stack_item* variable;  // a static
        methodblock* method;
        ClassClass* clazz;
    };
    Ptr32<uint8_t> pc;
    Opcode op;
};

inline Handler handlerOf(const Cell* cell) { return __atomic_load_n(&cell->handler, __ATOMIC_ACQUIRE); }

// The opcode is rewritten after its operands, so the operands of a quick form are safe to read.
inline uint8_t opcodeAt(const uint8_t* pc) { return __atomic_load_n(pc, __ATOMIC_ACQUIRE); }

// The cell of an address in a translated method. An address at which no instruction begins gives the cell past the
// last one, which is undefined.
inline const Cell* cellAt(const methodblock* mb, const uint8_t* pc) {
    const size_t offset = pc - mb->code;
    return mb->cell_at[offset < mb->code_length ? offset : mb->code_length];
}

// ---- translate.cpp ----

// The cell, without a handler, for the instruction as it stands now. `mb` is null in a transition frame.
Cell decode(uint8_t* pc, const cp_item_type* pool, const methodblock* mb);

void translate(methodblock* mb);

inline void ensureTranslated(methodblock* mb) {
    if (!__atomic_load_n(&mb->cell_at, __ATOMIC_ACQUIRE)) translate(mb);
}

// Brings the table up to date with a rewritten instruction. The caller holds the "Code rewrite lock".
void retranslate(methodblock* mb, uint8_t* pc);

// ---- handlers.cpp ----

constexpr int kLongestSequence = 5;

// The handler of the longest sequence with which these cells begin.
Handler selectHandler(std::span<const Cell> cells);

// Returns to the driver, which will go on at this cell's address.
void stopHandler(const Cell* ip, stack_item* optop, stack_item* vars, JavaFrame* frame, ExecEnv* ee,
                 const Attention* attention);

// Handlers jump to one another only where the compiler turns a call in tail position into a jump. In other builds
// each of them returns to the driver. The plain debug build does not fuse either, so that the driver checks the
// operand stack before every instruction.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kHandlersJump = false, kHandlersFuse = true;
#elif defined(NDEBUG) && defined(__OPTIMIZE__)
constexpr bool kHandlersJump = true, kHandlersFuse = true;
#else
constexpr bool kHandlersJump = false, kHandlersFuse = false;
#endif
