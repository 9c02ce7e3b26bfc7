// Writes the dataflow's trace to standard output.
#include "verifier/trace.h"

#include <cstdio>

#include "signature.h"
#include "verifier/verify.h"

namespace verifier {
namespace {

// From this level of verify_verbose on, objects are shown by class name instead of a letter.
constexpr int kTraceClassNames = 2;
// Indexed by the value of Item, so a change to that enumeration needs the same change here.
constexpr char kItemLetters[] = "??IFDdLlUAaBSC";

std::string describe(const Types& types, Type type) {
    std::string item(1, kItemLetters[static_cast<int>(type.item)]);
    if (type.item == Item::kObject && verify_verbose >= kTraceClassNames) {
        // Null is asked for first because it has the item of an object but gets a name of its own.
        item = '/' + (type == kNull ? "Null" : types.className(type)) + '/';
    }
    // One pair of brackets for each dimension, around the innermost item.
    return std::string(type.depth, '[') + item + std::string(type.depth, ']');
}

// The stack has its top first, and one letter for a value of two words.
std::string describe(const Types& types, const State& state) {
    std::string text = "(";
    for (auto word = state.stack.rbegin(); word != state.stack.rend(); ++word) {
        if (!word->isSecondWord()) text += describe(types, *word);
    }
    text += "){";
    // Unlike the stack, the registers show every word, so that positions match register numbers.
    for (Type word : state.registers) text += describe(types, word);
    return text + '}';
}

}  // namespace

void traceInstruction(const Types& types, int number, const DecodedInstruction& instruction, const State& before) {
    if (!verify_verbose) return;
    // Where a type was decoded it is shown as its raw word in place of the operand.
    const int operand = instruction.type == kBogus ? instruction.operand : instruction.type.word();
    std::printf("  Instruction %d: %s  %s(%d)", number, describe(types, before).c_str(), opnames[instruction.opcode],
                operand);
    // No newline yet, as more is added to this line. Flushing gets the text out before any
    // complaint on standard error.
    std::fflush(stdout);
}

void traceMember(const MemberReference& member) {
    if (!verify_verbose) return;
    // A method's signature opens with a bracket and follows the name directly, as in <A.m(I)V>; a
    // field's needs the space, as in <A.f I>.
    const char* gap = *member.signature == SIGNATURE_FUNC ? "" : " ";
    std::printf("  <%s.%s%s%s>", member.className, member.name, gap, member.signature);
}

void traceText(const char* text) {
    if (verify_verbose) std::fputs(text, stdout);
}

// A star marks a handler and an exclamation mark a target found in changed: handler 12, changed,
// prints as "12*! ".
void traceSuccessor(int target, bool isHandler, const std::set<int>& changed) {
    if (verify_verbose) std::printf("%d%s%s", target, isHandler ? "*" : "", changed.contains(target) ? "! " : " ");
}

// Ends the line that traceInstruction() left open, with the state after the instruction.
void traceResult(const Types& types, const State& after) {
    if (verify_verbose) std::printf("]  %s\n", describe(types, after).c_str());
}

}  // namespace verifier
