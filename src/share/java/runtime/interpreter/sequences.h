// The sequences of instructions that run as one handler.
//
// They are the shapes that any compiler gives an expression or a statement: an operation together with the loads
// of its operands and the store, branch or return that takes its result. `a * b` is each of a followed by each of b;
// `a + b` is those of a and those of b.
#pragma once

#include "interpreter/cell.h"

namespace sequences {

// Builds, wholly at compile time, the list of instruction sequences that get a handler of their
// own. Types carry everything: a Sequence is a row of opcodes, a Set is a row of Sequences, and
// the objects are empty. Small sets for operands, tests and stores are combined with + and *,
// which keep their usual precedence, into one set for each kind of code, and fused puts these
// together. Whatever jumps, calls or returns stands last in its sequence, since the cells behind
// it may not be the next to run.
template <Opcode... opcodes>
struct Sequence {};

template <class... Sequences>
struct Set {};

template <class... A, class... B>
constexpr Set<A..., B...> operator+(Set<A...>, Set<B...>) {
    // Joins the two rows as they are; a sequence present in both would appear twice.
    return {};
}

// Has no body, as only its return type is used, inside decltype.
template <Opcode... a, Opcode... b>
constexpr Sequence<a..., b...> join(Sequence<a...>, Sequence<b...>);

template <class A, class... B>
using Prefixed = Set<decltype(join(A{}, B{}))...>;

template <class... A, class... B>
constexpr auto operator*(Set<A...>, Set<B...>) {
    // Puts each sequence of the left set before the whole right set and adds up the results. The
    // fold has no value for an empty pack, so the left set must hold at least one sequence.
    return (Prefixed<A, B...>{} + ...);
}

template <Opcode... opcodes>
constexpr Set<Sequence<opcodes>...> anyOf;

// Adds the empty sequence, which leaves the other side of a product unchanged.
constexpr auto maybe(auto set) { return Set<Sequence<>>{} + set; }

constexpr auto local = anyOf<kLoad>;
constexpr auto operand = anyOf<kLoad, kConstant>;
// Five sequences: nothing, load, constant, load load, and load constant. With fewer than two, the
// missing operands are already on the stack.
constexpr auto operands = maybe(maybe(local) * operand);
constexpr auto stored = maybe(anyOf<kStore>);

constexpr auto wideOperand = anyOf<kLoad2, kConstant2>;
constexpr auto wideOperands = maybe(maybe(anyOf<kLoad2>) * wideOperand);
constexpr auto wideStored = maybe(anyOf<kStore2>);

constexpr auto testOne = anyOf<opc_ifeq, opc_ifne, opc_iflt, opc_ifge, opc_ifgt, opc_ifle>;
constexpr auto testTwo =
    anyOf<opc_if_icmpeq, opc_if_icmpne, opc_if_icmplt, opc_if_icmpge, opc_if_icmpgt, opc_if_icmple>;
constexpr auto testOrder = anyOf<opc_iflt, opc_ifge, opc_ifgt, opc_ifle>;
constexpr auto testZero = anyOf<opc_ifeq, opc_ifne>;
constexpr auto field = anyOf<opc_getfield_quick>;
constexpr auto addition = anyOf<opc_iadd, opc_isub>;
constexpr auto call = anyOf<opc_invokestatic_quick, opc_invokevirtual_quick, opc_invokenonvirtual_quick, kConstruct>;

constexpr auto moves = operand * (operand + anyOf<kStore>)+local * local * operand +
                       wideOperand * (wideOperand + anyOf<kStore2>)+local * anyOf<opc_i2l, opc_i2d, opc_dup>;

// The first product alone gives 5 * 15 * 2 = 150 sequences. As operands and store may both be
// missing, each operation is also there by itself. A constant to the left of a load is added for
// doubles only, and the last product is a multiplication whose result goes straight into a sum or
// difference.
constexpr auto arithmetic =
    operands *
        anyOf<opc_iadd, opc_isub, opc_imul, opc_idiv, opc_imod, opc_iand, opc_ior, opc_ixor, opc_ishl, opc_ishr,
              opc_iushr, opc_fadd, opc_fsub, opc_fmul, opc_fdiv> *
        stored +
    (wideOperands + anyOf<kConstant2> * anyOf<kLoad2>)*anyOf<opc_dadd, opc_dsub, opc_dmul, opc_ddiv> * wideStored +
    wideOperands * anyOf<opc_ladd, opc_lsub, opc_lmul, opc_land> * wideStored +
    wideOperands * anyOf<opc_dmul> * anyOf<opc_dadd, opc_dsub>;

// The comparisons of long, float and double push an int that the following test compares with
// zero. The iinc sequences are the ends of loops: step the counter, then jump back or test it.
constexpr auto branches =
    local * maybe(field) * testOne + operands * testTwo + anyOf<opc_lcmp, opc_fcmpl, opc_fcmpg> * testOne +
    maybe(wideOperand) * anyOf<opc_dcmpl, opc_dcmpg> * testOrder + local * local * anyOf<opc_arraylength> * testTwo +
    anyOf<opc_iinc> * (anyOf<opc_goto> + local * operand * anyOf<opc_if_icmplt, opc_if_icmple, opc_if_icmpge>);

// A store into an array takes array, index and value; the two loads in front are either both in
// the sequence or both left out.
constexpr auto arrays = operands * anyOf<opc_iaload, opc_baload, opc_caload> * stored + operands * anyOf<opc_laload> +
                        local * local * anyOf<opc_iaload, opc_baload> * testZero + local * anyOf<opc_arraylength> +
                        maybe(local * local) * operand * anyOf<opc_iastore, opc_bastore, opc_castore>;

// The sums before a putfield are shapes such as `x.n = x.n + 1`, where the object and the old
// value are on the stack already.
constexpr auto fields =
    local * field * (stored + local) + local * anyOf<opc_getfield2_quick> + local * (local + anyOf<opc_dup>)*field +
    (operands + maybe(operand) * addition) * anyOf<opc_putfield_quick> + anyOf<opc_new_quick> * anyOf<opc_dup>;

constexpr auto calls = (operands + local * field + local * operand * addition) * call +
                       (operand + addition + local * field) * anyOf<opc_ireturn> +
                       anyOf<opc_putfield_quick> * anyOf<opc_return>;

constexpr auto fused = moves + arithmetic + branches + arrays + fields + calls;

}  // namespace sequences
