// The trace of instructions and calls, on standard output.
#include "interpreter/trace.h"

#include <algorithm>
#include <cstdio>

#include "alloc.h"
#include "exceptions.h"
#include "interpreter/quicken.h"
#include "interpreter/slow_paths.h"
#include "objects.h"
#include "strid.h"
#include "threads.h"

using koda::toWord;

namespace {

// Types go by the letters of the mnemonics: i, l, f, d, a, and b, c, s for small ints.
int wordsOf(char type) { return type == 'l' || type == 'd' ? 2 : 1; }

// The signature's first letter decides. Booleans, bytes, chars and shorts fall to the default and
// are shown as ints.
char typeOf(const fieldblock* fb) {
    switch (fb->signature[0]) {
        case 'J': return 'l';
        case 'F': return 'f';
        case 'D': return 'd';
        default: return isReference(fb) ? 'a' : 'i';
    }
}

// Six significant digits: a third is shown as 0.333333. A float is widened to double on the way
// in, without changing its value.
std::string realText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// For words whose type the instruction does not tell. Both readings are given, and the reader
// picks the one that makes sense: the double 1 also shows as long=4607182418800017408.
std::string eitherWide(const stack_item* words) {
    return "long=" + std::to_string(loadWide<int64_t>(words)) + " double=" + realText(loadWide<double>(words));
}

// Conditions run eq, ne, lt, ge, gt, le.
bool holds(int condition, int32_t a, int32_t b) {
    // The condition is an opcode's distance from the first of its family and must be 0 to 5.
    // Condition 2 with 3 and 5 asks 3 < 5 and gives true.
    const bool outcomes[] = {a == b, a != b, (a < b), a >= b, (a > b), a <= b};
    return outcomes[condition];
}

// Holds the stream's lock over both printf calls, so that lines of different threads do not mix;
// the calls take the same lock again, which stdio allows. The format must bring its own tab and
// newline. Flushing each line keeps the trace complete up to a crash.
void printLine(const uint8_t* pc, const char* format, va_list args) {
    flockfile(stdout);
    std::printf("%6X %8X", toWord(threadSelf()), toWord(pc));
    std::vprintf(format, args);
    std::fflush(stdout);
    funlockfile(stdout);
}

__attribute__((format(printf, 2, 3))) void print(const uint8_t* pc, const char* format, ...) {
    va_list args;
    va_start(args, format);
    printLine(pc, format, args);
    va_end(args);
}

}  // namespace

std::string positionText(uint8_t* pc, methodblock* mb) {
    // Stays empty when there is no method to describe the position in.
    char text[256] = "";
    if (mb) pc2string(pc, mb, text, text + sizeof text - 1);
    return text;
}

void tracePosition(const char* event, uint8_t* pc, methodblock* mb) {
    std::printf("%s %s\n", event, positionText(pc, mb).c_str());
    std::fflush(stdout);
}

void traceLine(ExecEnv* ee, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The position comes from the frame, so `lastpc` must have been saved before.
    printLine(ee->current_frame->lastpc, format, args);
    va_end(args);
}

// Must run while the caller's frame is still the current one, because the name of the instruction
// is read from that frame's `lastpc`.
void traceCall(ExecEnv* ee, const methodblock* mb) {
    traceLine(ee, "\t%s %s.%s%s (%d)\n", opnames[opcodeAt(ee->current_frame->lastpc)], mb->fb.clazz->name, mb->fb.name,
              mb->fb.signature, mb->args_size);
}

void traceFieldResolved(ExecEnv* ee, uint8_t opcode, const fieldblock* fb) {
    traceLine(ee, "\t%s %s.%s\n", opnames[opcode], fb->clazz->name, fb->name);
}

void traceMethodResolved(ExecEnv* ee, uint8_t opcode, const methodblock* mb) {
    traceLine(ee, "\t%s %s.%s%s\n", opnames[opcode], mb->fb.clazz->name, mb->fb.name, mb->fb.signature);
}

void traceInterfaceResolved(ExecEnv* ee, uint32_t memberId) {
    traceLine(ee, "\t%s %s%s\n", opnames[opc_invokeinterface], memberName(memberId), memberSignature(memberId));
}

void traceNewFromName(ExecEnv* ee, const ClassClass* cb, Handle* object) {
    traceLine(ee, "\tnewfromname %s => %s\n", cb->name, Object2CString(object));
}

void traceConstruction(const char* classname, Handle* object) {
    // No instruction stands behind this construction, so there is no position to give.
    print(nullptr, "execute_java_constructor new %s => %s\n", classname, Object2CString(object));
}

// Runs before the instruction and copies the operands it is about to overwrite; finish runs after
// it and prints them with the result. Instructions that may not come back to finish are printed
// here. An unresolved cell is passed over because it runs again once rewritten, and is traced
// then.
InstructionTrace::InstructionTrace(ExecEnv* ee, const Cell& cell) : ee_(ee), frame_(ee->current_frame), cell_(cell) {
    if (!tracing() || cell.op == kUnresolved || cell.op == kUndefined) return;
    opcode_ = opcodeAt(cell.pc);
    name_ = opnames[opcode_];
    // Near the bottom of the stack there are fewer words than the copy has room for.
    const int height = std::clamp<int>(frame_->optop - frame_->ostack, 0, kRemembered);
    // The copy is aligned to the end, so that the top word always has the same place. If
    // kRemembered were 4 and the height 2, the words would go to places 2 and 3.
    std::copy_n(frame_->optop - height, height, operands_ + kRemembered - height);

    // After these the frame may be gone, or another thread's exception may be pending.
    if (within(opcode_, opc_ifeq, opc_lookupswitch)) {
        printBranch();
    } else if (within(opcode_, opc_ireturn, opc_return) || opcode_ == opc_athrow) {
        printDeparture();
    } else if (!within(opcode_, opc_invokevirtual_quick, opc_invokevirtualobject_quick)) {
        // The name stays set, which leaves the printing to finish.
        return;
    }
    // Silences finish. Calls arrive here without having printed anything; traceCall has a line for
    // them.
    name_ = nullptr;
}

void InstructionTrace::finish() const {
    // After an exception there is no result on the stack to show.
    if (!name_ || exceptionOccurred(ee_)) return;
    // Constants and locals are told by the cell, since many opcodes share one handler there; the
    // rest go by ranges of opcodes, which rely on the order of the instruction set.
    if (cell_.op == kConstant || cell_.op == kConstant2) return printConstant();
    if (cell_.op == kLoad || cell_.op == kLoad2 || cell_.op == kStore || cell_.op == kStore2) return printLocal();
    if (within(opcode_, opc_iaload, opc_saload) || within(opcode_, opc_iastore, opc_sastore)) return printElement();
    if (within(opcode_, opc_iadd, opc_dcmpg)) return printComputation();
    if (within(opcode_, opc_getfield_quick, opc_putstatic2_quick)) return printField();
    printOther();
}

std::string InstructionTrace::value(char type, const stack_item* words) const {
    switch (type) {
        case 'l': return std::to_string(loadWide<int64_t>(words));
        case 'f': return realText(words->f);
        case 'd': return realText(loadWide<double>(words));
        case 'a': {
            // astore also takes the return address of a subroutine, which is no object.
            const methodblock* mb = frame_->current_method;
            // The end of the code counts as inside, because a subroutine call may be the last
            // instruction and then returns to just behind it. Such an address is printed as a
            // number and never followed as a handle.
            const bool returnAddress = words->addr >= mb->code && words->addr <= mb->code + mb->code_length;
            return returnAddress ? std::to_string(words->i) : std::string(Object2CString(words->h));
        }
        default: return std::to_string(words->i);
    }
}

// The result is read from the stack as the instruction left it, the operand from the copy made
// before. A value starts as many words below the top as it is wide: 2 for a double, 1 for an int.
std::string InstructionTrace::result(char type) const { return value(type, after(wordsOf(type))); }
std::string InstructionTrace::operand(char type) const { return value(type, before(wordsOf(type))); }

void InstructionTrace::printConstant() const {
    const uint8_t* pc = cell_.pc;
    switch (opcode_) {
        case opc_bipush:
        case opc_sipush: return print(pc, "\t%s %d\n", name_, cell_.word);
        case opc_ldc1_quick: return print(pc, "\tldc1 #%d => 0x%x\n", poolIndex(opcode_, pc), cell_.word);
        case opc_ldc2_quick: return print(pc, "\tldc2 #%d => 0x%x\n", poolIndex(opcode_, pc), cell_.word);
        case opc_ldc2w_quick:
            return print(pc, "\tldc2 #%d => %s\n", poolIndex(opcode_, pc), eitherWide(after(2)).c_str());
        // The mnemonic already tells the value, as in iconst_1.
        default: return print(pc, "\t%s\n", name_);
    }
}

void InstructionTrace::printLocal() const {
    // True for forms with an index operand, such as `iload 5`; in `iload_1` the name itself holds
    // the number.
    const bool spelled = kOpcodes[opcode_].operands == Operands::Local;
    const char type = name_[0];
    if (cell_.op == kStore || cell_.op == kStore2) {
        // A reference is shown as an object only by the spelled form; the short ones print it as a
        // plain int.
        print(cell_.pc, "\t%s %s => r%d\n", name_, operand(type == 'a' && !spelled ? 'i' : type).c_str(), cell_.index);
    } else if (spelled) {
        print(cell_.pc, "\t%s r%d => %s\n", name_, cell_.index, result(type).c_str());
    } else {
        print(cell_.pc, "\t%s => %s\n", name_, result(type).c_str());
    }
}

void InstructionTrace::printElement() const {
    const char type = name_[0];
    // The index was on top before the load. The array itself is shown as a question mark.
    if (opcode_ <= opc_saload) return print(cell_.pc, "\t%s ?[%d] => %s\n", name_, before(1)->i, result(type).c_str());
    // A stored word is shown as an int, whatever it is.
    print(cell_.pc, "\t%s ?[%d] <= %s\n", type == 'f' ? opnames[opc_iastore] : name_, before(wordsOf(type) + 1)->i,
          operand(wordsOf(type) == 2 ? type : 'i').c_str());
}

void InstructionTrace::printComputation() const {
    if (opcode_ == opc_iinc) {
        const auto [index, amount] = cell_.increment;
        // Reads the variable after the step, so this is the new value.
        return print(cell_.pc, "\tiinc r%d+%d => %d\n", index, amount, frame_->vars[index].i);
    }
    if (opcode_ == opc_lneg) return print(cell_.pc, "\tlneg => %d\n", after(2)->i);
    // The opcodes run arithmetic, conversions, then narrowing and comparisons. Arithmetic has its
    // type in the first letter, and a conversion has its result's type in the third: i2d gives d.
    // From int2byte on, every result is an int, so fcmpl is shown as i and not f.
    const char type = opcode_ >= opc_int2byte ? 'i' : opcode_ >= opc_i2l ? name_[2] : name_[0];
    print(cell_.pc, "\t%s => %s\n", name_, result(type).c_str());
}

void InstructionTrace::printBranch() const {
    const uint8_t* pc = cell_.pc;
    // Means something only for instructions that take an operand; goto and ret do not use it.
    const int32_t top = before(1)->i;
    switch (opcode_) {
        case opc_ret: return print(pc, "\tret %d (%8X)\n", cell_.index, frame_->vars[cell_.index].i);
        case opc_lookupswitch: return print(pc, "\tlookupswitch %d\n", top);
        case opc_tableswitch:
            // The table starts with the default offset, followed by the lowest and highest key,
            // four bytes each.
            return print(pc, "\ttableswitch %d [%d-%d]\n", top, readS4(cell_.table + 4), readS4(cell_.table + 8));
    }
    // The offset is signed and counts from the instruction's own first byte: -6 at 0x1000 leads to
    // 0xFFA.
    const uint32_t target = toWord(pc) + readS2(pc + 1);
    if (opcode_ >= opc_goto) return print(pc, "\t%s %8X\n", name_, target);
    // The outcome is worked out here from the copied operands, as the branch has not run yet. One
    // operand is compared with zero; of two, the lower is the left one. For pairs the cell's
    // operation is used, which must be one of the six int comparisons: the opcodes for references
    // lie beyond them and would index past the table.
    const bool taken =
        opcode_ <= opc_ifle ? holds(opcode_ - opc_ifeq, top, 0) : holds(cell_.op - opc_if_icmpeq, before(2)->i, top);
    print(pc, "\t%s goto %8X (%staken)\n", name_, target, taken ? "" : "not ");
}

void InstructionTrace::printDeparture() const {
    if (opcode_ == opc_return) return print(cell_.pc, "\treturn\n");
    // The value is taken from the copy, before the frame is left.
    print(cell_.pc, opcode_ == opc_athrow ? "\t%s => %s\n" : "\t%s %s\n", name_, operand(name_[0]).c_str());
}

void InstructionTrace::printField() const {
    if (opcode_ >= opc_getstatic_quick) {
        // Static quick forms still hold a pool index, so the field can be named in full; instance
        // forms have only a slot.
        const fieldblock* fb = frame_->constant_pool[poolIndex(opcode_, cell_.pc)].fb;
        return print(cell_.pc, "\t%s %s.%s <= %s\n", name_, fb->clazz->name, fb->name,
                     value(typeOf(fb), cell_.variable).c_str());
    }
    // The object is the deepest operand, so the number of words popped finds it: 1 for a getfield,
    // 2 for a putfield, 3 for a wide putfield.
    const Handle* object = before(kOpcodes[opcode_].pops)->h;
    const char* classname = methodTableFor(object)->classdescriptor->name;
    // Read after the instruction, so a put shows the value just stored.
    const stack_item* words = object->obj.as<stack_item>() + cell_.index;
    if (opcode_ >= opc_getfield2_quick) {
        print(cell_.pc, "\t%s %s.(#%d) <= %s\n", name_, classname, cell_.index, eitherWide(words).c_str());
    } else {
        print(cell_.pc, "\t%s %s.(#%d) <= %X\n", name_, classname, cell_.index, words->i);
    }
}

void InstructionTrace::printOther() const {
    const uint8_t* pc = cell_.pc;
    // The array's length for the instructions that allocate one. It comes from the copy, since the
    // result has taken its place on the stack.
    const int32_t count = before(1)->i;
    switch (opcode_) {
        case opc_arraylength: return print(pc, "\tarraylength %s => %d\n", operand('a').c_str(), after(1)->i);
        case opc_new_quick: return print(pc, "\tnew %s => %s\n", cell_.clazz->name, result('a').c_str());
        case opc_newarray:
            return print(pc, "\tnewarray %d %d => %s\n", count, static_cast<int>(sizearray(cell_.word, count)),
                         result('a').c_str());
        case opc_anewarray_quick:
            return print(pc, "\tanewarray_quick %s[%d] => %s\n", cell_.clazz->name, count, result('a').c_str());
        case opc_checkcast_quick: return print(pc, "\tcheckcast %s\n", cell_.clazz->name);
        case opc_instanceof_quick: return print(pc, "\tinstanceof %s => %d\n", cell_.clazz->name, after(1)->i);
        default:
            // Stack operations are shown by name alone. Any other instruction that gets here
            // leaves no line.
            if (opcode_ == opc_nop || opcode_ == opc_verifystack || within(opcode_, opc_pop, opc_dup2_x2)) {
                print(pc, "\t%s\n", name_);
            }
    }
}
