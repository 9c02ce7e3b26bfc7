// Finds the types on entry to every instruction that can be reached, by passing each instruction's result on to its
// successors until nothing changes. A recorded type only ever widens, so that happens.
#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "sys_api.h"
#include "verifier/check_code.h"
#include "verifier/coverage.h"
#include "verifier/trace.h"
#include "verifier/verify.h"

namespace verifier {
namespace {

constexpr const char* kStackTooLarge = "Stack size too large";

bool fallsThrough(int opcode) { return (opcode < opc_goto || opcode > opc_return) && opcode != opc_athrow; }

// An uninitialized object must not meet another that the same instruction made: once one of them had a constructor
// called on it, both would pass for initialized. So none may travel backwards, where the code that made it may run
// again, nor through a subroutine, whose return would bring back words as they were at its call.
bool hasUninitialized(std::span<const Type> words) { return std::ranges::any_of(words, &Type::isUninitialized); }

std::atomic<uint64_t> wordsJoined;
std::atomic<uint64_t> handlerBytes;
std::atomic<uint64_t> handlerMerges;

// Names the registers of a state, with whether its object is constructed: all that it brings to a handler besides the
// stack. States with the same stamp hold the same there; those with different stamps may still do so.
using Stamp = uint64_t;

class Dataflow {
  public:
    explicit Dataflow(const Method& method)
        : method_(method),
          types_(method.types),
          entries_(method.instructions.size()),
          revisions_(method.instructions.size()),
          stamps_(method.instructions.size()),
          settledObjects_(method.instructions.size()),
          coverage_(method.handlers),
          caught_(method.handlers.size()) {}

    ~Dataflow() {
        handlerBytes.fetch_add(coverage_.bytes() + caught_.capacity() * sizeof(Caught), std::memory_order_relaxed);
        handlerMerges.fetch_add(handlerMerges_, std::memory_order_relaxed);
    }

    void run() {
        mergeInto(0, initialState(), newStamp());
        for (int next = 0; !changed_.empty();) {
            const auto found = changed_.lower_bound(next);
            const int number = found == changed_.end() ? *changed_.begin() : *found;
            changed_.erase(number);
            visit(number);
            // The code decides how long this takes, and no collection may have to wait for it.
            sysThreadCheck(sysThreadSelf());
            next = number + 1;
        }
    }

  private:
    // The jsrs and rets of one subroutine that have been reached so far.
    struct Subroutine {
        std::set<int> calls;
        std::set<int> returns;
    };

    // A state with its stamp, and the stamp of another state that agrees with it on whether the object is constructed
    // and on its first registers.
    struct Stamped {
        const State& state;
        Stamp stamp;
        Stamp like = 0;          // none
        size_t sharedBelow = 0;  // how many registers they share
    };

    // What a handler entry last brought to its handler without changing the record there. The entry's stack is always
    // the same, and merging the same again would change nothing again; so until the record changes, a state with this
    // stamp is passed over, and so is one that differs from it only beyond the registers that the record holds, which
    // a merge does not read.
    struct Caught {
        Stamp brought = 0;               // at first, none
        uint64_t revision = UINT64_MAX;  // of the record then; at first, none

        bool covers(const Stamped& state, uint64_t now, const std::optional<State>& record) const {
            if (revision != now) return false;  // and where it is the same, there is a record
            return brought == state.stamp ||
                   (state.like != 0 && brought == state.like && state.sharedBelow >= record->registers.size());
        }
    };

    // A state on its way to an instruction. What a handler catches has its own stack and another state's registers.
    struct Arriving {
        std::span<const Type> stack;
        std::span<const Type> registers;
        bool constructed;

        Arriving(const State& state) : stack(state.stack), registers(state.registers), constructed(state.constructed) {}
        Arriving(std::span<const Type> stack, std::span<const Type> registers, bool constructed)
            : stack(stack), registers(registers), constructed(constructed) {}
    };

    State initialState() const {
        const methodblock& mb = method_.mb;
        require(mb.args_size <= mb.nlocals, "Arguments can't fit into locals");
        State state;
        if (!(mb.fb.access & ACC_STATIC)) {
            state.registers.push_back(method_.thisStartsUninitialized ? kUninitializedThis : types_.currentClass());
        }
        state.constructed = !method_.thisStartsUninitialized;
        for (Type argument : method_.type.arguments) {
            state.registers.push_back(argument);
            if (argument.isWide()) state.registers.push_back(argument.secondWord());
        }
        return state;
    }

    void visit(int number) {
        const DecodedInstruction& instruction = method_.instructions[number];
        const State before = *entries_[number];
        const Stamp beforeStamp = stamps_[number];
        traceInstruction(types_, number, instruction, before);
        State after = before;
        applyInstruction(method_, instruction, after);
        require(after.stack.size() <= method_.mb.maxstack, kStackTooLarge);

        traceText("  [");
        if (instruction.opcode == opc_jsr || instruction.opcode == opc_ret) {
            requireInitialized(after, "Uninitialized object at jsr or ret");
        } else if (std::ranges::any_of(instruction.targets, [number](int target) { return target <= number; })) {
            requireInitialized(after, "Uninitialized object on backward branch");
        }
        const size_t shared = sharedRegisters(before, after);
        const Stamp afterStamp = shared == kAll ? beforeStamp : newStamp();
        if (fallsThrough(instruction.opcode)) flowTo(number + 1, after, afterStamp);
        for (int target : instruction.targets) flowTo(target, after, afterStamp);
        if (instruction.opcode == opc_jsr) enterSubroutine(number, instruction.operand);
        if (instruction.opcode == opc_ret) leaveSubroutine(number, after);
        const Stamped arriving[] = {{before, beforeStamp}, {after, afterStamp, beforeStamp, shared}};
        coverage_.forEach(
            number, [&](size_t entry) { flowToHandler(number, method_.handlers[entry], caught_[entry], arriving); });
        traceResult(types_, after);
    }

    Stamp newStamp() { return ++lastStamp_; }

    static bool holdsTheSame(const State& one, Arriving other) {
        return std::ranges::equal(one.registers, other.registers) && one.constructed == other.constructed;
    }

    static constexpr size_t kAll = SIZE_MAX;

    // How many registers, from the first, two states hold the same, if they agree on whether the object is
    // constructed; kAll when they hold the same.
    static size_t sharedRegisters(const State& one, const State& other) {
        if (one.constructed != other.constructed) return 0;
        if (holdsTheSame(one, other)) return kAll;
        return std::ranges::mismatch(one.registers, other.registers).in1 - one.registers.begin();
    }

    void requireInitialized(State& state, const char* complaint) const {
        settle(method_, state.stack);
        settle(method_, state.registers);
        require(!hasUninitialized(state.stack) && !hasUninitialized(state.registers), complaint);
    }

    void flowTo(int target, const State& state, Stamp stamp) {
        require(target < std::ssize(entries_), "Falling off the end of the code");
        mergeInto(target, state, stamp);
        traceSuccessor(target, false, changed_);
    }

    // Another thread's exception may arrive on either side of any instruction. So where an <init> in the range changes
    // a register, the handler finds it bogus; and a constructor whose own <init> call is in the range cannot return
    // from the handler.
    void flowToHandler(int number, const Handler& handler, Caught& last, std::span<const Stamped, 2> arriving) {
        require(method_.mb.maxstack >= 1, kStackTooLarge);
        for (const Stamped& state : arriving) {
            if (handler.handler <= number) {
                catchChecked(handler, state);
            } else {
                catchOnce(handler, last, state);
            }
        }
        traceSuccessor(handler.handler, true, changed_);
    }

    // Most instructions leave the registers as they found them, and those that the entry brought last are not merged
    // again. A merge reads no more registers than the handler's record holds, however many the state has.
    void catchOnce(const Handler& handler, Caught& last, const Stamped& arriving) {
        const uint64_t& revision = revisions_[handler.handler];
        if (last.covers(arriving, revision, entries_[handler.handler])) {
            last.brought = arriving.stamp;
            return;
        }
        const uint64_t seen = revision;
        catchInto(handler, arriving.state.registers, arriving.state.constructed, arriving.stamp);
        if (revision == seen) last = {arriving.stamp, revision};
    }

    // A handler before the instruction may run again what made an object, so every state that reaches it is checked.
    void catchChecked(const Handler& handler, const Stamped& arriving) {
        const State& state = arriving.state;
        if (!hasUninitialized(state.registers)) {
            catchInto(handler, state.registers, state.constructed, arriving.stamp);
            return;
        }
        std::vector<Type> registers = state.registers;
        settle(method_, registers);
        const auto found = std::ranges::find_if(registers, &Type::isUninitialized);
        if (found != registers.end()) {
            throw Fault{"Uninitialized object in register " + std::to_string(found - registers.begin()) +
                        " within the range of an earlier handler"};
        }
        catchInto(handler, registers, state.constructed, registers == state.registers ? arriving.stamp : newStamp());
    }

    void catchInto(const Handler& handler, std::span<const Type> registers, bool constructed, Stamp stamp) {
        ++handlerMerges_;
        mergeInto(handler.handler, {std::span(&handler.caught, 1), registers, constructed}, stamp);
    }

    // What follows a jsr depends on the state there, even if the subroutine itself learns nothing new.
    void enterSubroutine(int call, int first) {
        Subroutine& subroutine = subroutines_[first];
        subroutine.calls.insert(call);
        changed_.insert(subroutine.returns.begin(), subroutine.returns.end());
    }

    void leaveSubroutine(int ret, const State& state) {
        const ReturnAddress address = types_.returnAddress(state.registers[method_.instructions[ret].operand]);
        Subroutine& subroutine = subroutines_[address.subroutine];
        subroutine.returns.insert(ret);
        for (int call : subroutine.calls) {
            State resumed{state.stack, entries_[call]->registers, state.constructed};
            noteWritten(types_, resumed.registers, address.written);
            if (resumed.registers.size() < state.registers.size()) resumed.registers.resize(state.registers.size());
            for (size_t i = 0; i < resumed.registers.size(); ++i) {
                if (address.written[i]) resumed.registers[i] = i < state.registers.size() ? state.registers[i] : kBogus;
            }
            flowTo(call + 1, resumed, newStamp());
        }
    }

    // A record whose registers change takes the incoming stamp when it now holds what the incoming state does, as where
    // a loop brings wider types along a line of instructions, so that the line shares a stamp again.
    void mergeInto(int target, Arriving incoming, Stamp stamp) {
        std::optional<State>& recorded = entries_[target];
        if (!recorded) {
            recorded = State{{incoming.stack.begin(), incoming.stack.end()},
                             {incoming.registers.begin(), incoming.registers.end()},
                             incoming.constructed};
            stamps_[target] = stamp;
        } else {
            const Change change = mergeRecorded(*recorded, incoming);
            if (!change.stack && !change.registers) return;
            if (change.registers) stamps_[target] = holdsTheSame(*recorded, incoming) ? stamp : newStamp();
        }
        changed_.insert(target);
        ++revisions_[target];
    }

    struct Change {
        bool stack = false;
        bool registers = false;  // or whether the object is constructed
    };

    Change mergeRecorded(State& recorded, Arriving incoming) {
        if (incoming.stack.size() != recorded.stack.size()) {
            throw Fault{"Inconsistent stack height " + std::to_string(incoming.stack.size()) +
                        " != " + std::to_string(recorded.stack.size())};
        }
        Change change{mergeWords(incoming.stack, recorded.stack)};
        if (recorded.constructed && !incoming.constructed) {
            recorded.constructed = false;
            change.registers = true;
        }
        change.registers |= mergeRegisters(incoming.registers, recorded.registers);
        return change;
    }

    // As settled(), which each merge asks of every word that differs. The answer for a new instruction's object holds
    // for the whole method, so it is kept.
    Type settledWord(Type word) {
        if (!word.isUninitialized() || word == kUninitializedThis) return word;
        Type& known = settledObjects_[word.extra - 1];
        if (known == kBogus) known = settled(method_, word);
        return known;
    }

    // These say whether the record has changed.
    bool mergeWords(std::span<const Type> incoming, std::vector<Type>& recorded) {
        bool changed = false;
        for (size_t i = 0; i < recorded.size(); ++i) {
            if (incoming[i] == recorded[i]) continue;
            wordsJoined.fetch_add(1, std::memory_order_relaxed);
            const Type arriving = settledWord(incoming[i]), held = settledWord(recorded[i]);
            const Type merged = arriving == held ? held : types_.merge(arriving, held);
            changed |= std::exchange(recorded[i], merged) != merged;
        }
        return changed;
    }

    bool mergeRegisters(std::span<const Type> incoming, std::vector<Type>& recorded) {
        const bool shrinks = incoming.size() < recorded.size();
        if (shrinks) recorded.resize(incoming.size());
        if (!mergeWords(incoming, recorded)) return shrinks;
        while (!recorded.empty() && recorded.back() == kBogus) recorded.pop_back();
        return true;
    }

    const Method& method_;
    Types& types_;
    std::vector<std::optional<State>> entries_;  // none until the instruction is reached
    std::vector<uint64_t> revisions_;            // by instruction: how often its record has changed
    std::vector<Stamp> stamps_;                  // by instruction, of its record
    Stamp lastStamp_ = 0;                        // the newest given out
    std::vector<Type> settledObjects_;           // by the new instruction; kBogus until asked
    Coverage coverage_;
    std::vector<Caught> caught_;             // by handler entry
    std::set<int> changed_;                  // visited in the order of the code, pass after pass
    std::map<int, Subroutine> subroutines_;  // by first instruction
    uint64_t handlerMerges_ = 0;
};

}  // namespace

void run_dataflow(const Method& method) { Dataflow(method).run(); }

}  // namespace verifier

uint64_t verifierJoinedWords() { return verifier::wordsJoined.load(std::memory_order_relaxed); }
uint64_t verifierHandlerBytes() { return verifier::handlerBytes.load(std::memory_order_relaxed); }
uint64_t verifierHandlerMerges() { return verifier::handlerMerges.load(std::memory_order_relaxed); }
