// The handlers: one for each instruction and one for each fused sequence, all made from the instructions' meanings.
#include <algorithm>
#include <utility>

#include "interpreter/instructions.h"
#include "interpreter/sequences.h"

namespace {

using sequences::Sequence;
using sequences::Set;

// The rest of the sequence is unrolled at compile time by recursion. The pointer steps on only
// after Flow::Next, so a jump or a departure in mid-sequence skips the remaining opcodes and
// leaves m.ip as that instruction set it.
template <Opcode first, Opcode... rest>
INLINE Flow performAll(Machine& m) {
    const Flow flow = instructions::perform<first>(m);
    if (flow != Flow::Next) return flow;
    ++m.ip;
    if constexpr (sizeof...(rest) > 0) return performAll<rest...>(m);
    return Flow::Next;
}

// Flattened, so that the lambdas of an instruction are inlined too and the machine stays in registers.
template <Opcode... opcodes>
[[gnu::flatten]] void handler(const Cell* ip, stack_item* optop, stack_item* vars, JavaFrame* frame, ExecEnv* ee,
                              const Attention* attention) {
    Machine m{OperandStack(optop), ip, vars, frame, ee, attention};
    // On Leave nothing is written back here, so an instruction that leaves must already have put
    // the frame in order.
    if (performAll<opcodes...>(m) == Flow::Leave) return;
    const Handler next = kHandlersJump ? handlerOf(m.ip) : stopHandler;
    next(m.ip, m.flush(), m.vars, m.frame, ee, attention);
}

// A sequence as a number: its opcodes, each plus one, a byte each.
using Key = uint64_t;

// Adding one lets an opcode of 0 count: 0 then 5 gives 0x0106, while without it the key would be
// the same as for 5 alone.
constexpr Key append(Key key, Opcode opcode) { return key << 8 | (opcode + 1); }

struct Entry {
    Key key;
    Handler handler;
};

template <Opcode... opcodes>
constexpr Entry entry(Sequence<opcodes...>) {
    // selectHandler looks at no more than this many cells, so a longer sequence could never be
    // found.
    static_assert(sizeof...(opcodes) <= kLongestSequence);
    Key key = 0;
    ((key = append(key, opcodes)), ...);
    return {key, handler<opcodes...>};
}

// An opcode without a meaning adds an empty set, and so gets no entry.
template <Opcode opcode>
using SingleOrNone = std::conditional_t<instructions::HasMeaning<opcode>, Set<Sequence<opcode>>, Set<>>;

template <size_t... opcodes>
constexpr auto singles(std::index_sequence<opcodes...>) {
    return (SingleOrNone<static_cast<Opcode>(opcodes)>{} + ...);
}

template <class... Sequences>
constexpr auto sortedEntries(Set<Sequences...>) {
    std::array<Entry, sizeof...(Sequences)> entries{entry(Sequences{})...};
    // selectHandler searches by halving, which needs the keys in ascending order.
    std::ranges::sort(entries, {}, &Entry::key);
    return entries;
}

using Fused = std::conditional_t<kHandlersFuse, decltype(sequences::fused), Set<>>;

constexpr auto kHandlers = sortedEntries(singles(std::make_index_sequence<kOpcodeCount>()) + Fused{});

}  // namespace

Handler selectHandler(std::span<const Cell> cells) {
    Handler longest = nullptr;
    Key key = 0;
    for (const Cell& cell : cells.first(std::min<size_t>(cells.size(), kLongestSequence))) {
        key = append(key, cell.op);
        const auto found = std::ranges::lower_bound(kHandlers, key, {}, &Entry::key);
        // A prefix without an entry doesn't end the search, for a longer sequence may still have
        // one. The last match is the longest.
        if (found != kHandlers.end() && found->key == key) longest = found->handler;
    }
    // Fails for an empty span, or when no entry begins with the first cell's opcode.
    assert(longest);
    return longest;
}

// Ends a run of handlers by writing position and stack top back to the frame. The position is kept
// as a bytecode address, not as a cell.
void stopHandler(const Cell* ip, stack_item* optop, stack_item*, JavaFrame* frame, ExecEnv*, const Attention*) {
    frame->returnpc = ip->pc;
    frame->optop = optop;
}
