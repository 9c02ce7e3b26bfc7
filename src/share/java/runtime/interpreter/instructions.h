// What each instruction means. This is the only place that says so: single handlers, fused sequences and the
// traced run are all made from it. Opcodes that are missing here share the meaning of another (translate.cpp).
#pragma once

#include <functional>

#include "classes.h"
#include "interpreter/arithmetic.h"
#include "interpreter/machine.h"
#include "interpreter/quicken.h"
#include "monitor.h"
#include "objects.h"

namespace instructions {

using namespace arithmetic;

// Deleted rather than left undefined, so that HasMeaning can tell at compile time which opcodes
// are specialized below.
template <Opcode>
Flow perform(Machine& m) = delete;

#define INSTRUCTION(opcode) \
    template <>             \
    INLINE Flow perform<opcode>([[maybe_unused]] Machine & m)

// clang-format off
INSTRUCTION(opc_nop)    { return Flow::Next; }
INSTRUCTION(kConstant)  { return m.result(m.ip->word); }
INSTRUCTION(kConstant2) { return m.result(m.ip->wide); }
INSTRUCTION(kLoad)      { return m.result(load<int32_t>(m.vars + m.ip->index)); }
INSTRUCTION(kLoad2)     { return m.result(load<int64_t>(m.vars + m.ip->index)); }
INSTRUCTION(kStore)     { return m.putLocal<int32_t>(); }
INSTRUCTION(kStore2)    { return m.putLocal<int64_t>(); }

// The first number is how many words are taken off. The others pick what is put back, from the
// bottom up, by depth below the old top, where 0 is the top itself.
INSTRUCTION(opc_pop)     { return m.shuffle<1>(); }
INSTRUCTION(opc_pop2)    { return m.shuffle<2>(); }
INSTRUCTION(opc_dup)     { return m.shuffle<1, 0, 0>(); }
// With a below b on top, <2, 0, 1, 0> removes both and puts back b, a, b.
INSTRUCTION(opc_dup_x1)  { return m.shuffle<2, 0, 1, 0>(); }
INSTRUCTION(opc_dup_x2)  { return m.shuffle<3, 0, 2, 1, 0>(); }
INSTRUCTION(opc_dup2)    { return m.shuffle<2, 1, 0, 1, 0>(); }
INSTRUCTION(opc_dup2_x1) { return m.shuffle<3, 1, 0, 2, 1, 0>(); }
INSTRUCTION(opc_dup2_x2) { return m.shuffle<4, 1, 0, 3, 2, 1, 0>(); }
INSTRUCTION(opc_swap)    { return m.shuffle<2, 0, 1>(); }

// Java's int arithmetic wraps, so 2147483647 + 1 is -2147483648. Plain signed overflow is
// undefined in C++, hence the wrapping functions.
INSTRUCTION(opc_iadd)  { return m.binary<int32_t>(wrappingAdd); }
INSTRUCTION(opc_isub)  { return m.binary<int32_t>(wrappingSubtract); }
INSTRUCTION(opc_imul)  { return m.binary<int32_t>(wrappingMultiply); }
// Integer division by zero raises an exception in Java, so int and long go through divide. The
// float and double versions use binary, because they give an infinity or NaN instead.
INSTRUCTION(opc_idiv)  { return m.divide<int32_t>(quotient); }
INSTRUCTION(opc_imod)  { return m.divide<int32_t>(modulo); }
INSTRUCTION(opc_ineg)  { return m.unary<int32_t>(wrappingNegate); }
INSTRUCTION(opc_ishl)  { return m.binary<int32_t>(shiftLeft); }
INSTRUCTION(opc_ishr)  { return m.binary<int32_t>(shiftRight); }
INSTRUCTION(opc_iushr) { return m.binary<int32_t>(shiftRightUnsigned); }
INSTRUCTION(opc_iand)  { return m.binary<int32_t>(std::bit_and()); }
INSTRUCTION(opc_ior)   { return m.binary<int32_t>(std::bit_or()); }
INSTRUCTION(opc_ixor)  { return m.binary<int32_t>(std::bit_xor()); }

INSTRUCTION(opc_ladd)  { return m.binary<int64_t>(ll_add); }
INSTRUCTION(opc_lsub)  { return m.binary<int64_t>(ll_sub); }
INSTRUCTION(opc_lmul)  { return m.binary<int64_t>(ll_mul); }
INSTRUCTION(opc_ldiv)  { return m.divide<int64_t>(ll_div); }
INSTRUCTION(opc_lmod)  { return m.divide<int64_t>(ll_mod); }
INSTRUCTION(opc_lneg)  { return m.unary<int64_t>(ll_neg); }
// The shift count is an int even when the value is a long, so the two operands differ in type and
// in their number of stack words.
INSTRUCTION(opc_lshl)  { return m.binary<int64_t, int32_t>(longShift<ll_shl>); }
INSTRUCTION(opc_lshr)  { return m.binary<int64_t, int32_t>(longShift<ll_shr>); }
INSTRUCTION(opc_lushr) { return m.binary<int64_t, int32_t>(longShift<ll_ushr>); }
INSTRUCTION(opc_land)  { return m.binary<int64_t>(ll_and); }
INSTRUCTION(opc_lor)   { return m.binary<int64_t>(ll_or); }
INSTRUCTION(opc_lxor)  { return m.binary<int64_t>(ll_xor); }
// Longs have no NaN, so the order of unequal operands is all that matters and the comparison of
// fcmpg and dcmpg can be shared.
INSTRUCTION(opc_lcmp)  { return m.binary<int64_t>(compareGreater); }

INSTRUCTION(opc_fadd)  { return m.binary<float>(std::plus()); }
INSTRUCTION(opc_fsub)  { return m.binary<float>(std::minus()); }
INSTRUCTION(opc_fmul)  { return m.binary<float>(std::multiplies()); }
INSTRUCTION(opc_fdiv)  { return m.binary<float>(std::divides()); }
INSTRUCTION(opc_fmod)  { return m.binary<float>(floatModulo); }
INSTRUCTION(opc_fneg)  { return m.unary<float>(std::negate()); }
// The two float comparisons differ only for NaN: fcmpl then gives -1 and fcmpg gives 1. This lets
// a compiler make a test fail on NaN whichever way it branches.
INSTRUCTION(opc_fcmpl) { return m.binary<float>(compareLess); }
INSTRUCTION(opc_fcmpg) { return m.binary<float>(compareGreater); }

INSTRUCTION(opc_dadd)  { return m.binary<double>(std::plus()); }
INSTRUCTION(opc_dsub)  { return m.binary<double>(std::minus()); }
INSTRUCTION(opc_dmul)  { return m.binary<double>(std::multiplies()); }
INSTRUCTION(opc_ddiv)  { return m.binary<double>(std::divides()); }
INSTRUCTION(opc_dmod)  { return m.binary<double>(floatModulo); }
INSTRUCTION(opc_dneg)  { return m.unary<double>(std::negate()); }
INSTRUCTION(opc_dcmpl) { return m.binary<double>(compareLess); }
INSTRUCTION(opc_dcmpg) { return m.binary<double>(compareGreater); }

INSTRUCTION(opc_i2l)       { return m.unary<int32_t>(int2ll); }
INSTRUCTION(opc_i2f)       { return m.unary<int32_t>(convert<float>); }
INSTRUCTION(opc_i2d)       { return m.unary<int32_t>(convert<double>); }
INSTRUCTION(opc_l2i)       { return m.unary<int64_t>(convert<int32_t>); }
INSTRUCTION(opc_l2f)       { return m.unary<int64_t>(ll2float); }
INSTRUCTION(opc_l2d)       { return m.unary<int64_t>(ll2double); }
// Every float is exactly representable as a double, so the double conversion serves here without
// changing the result.
INSTRUCTION(opc_f2i)       { return m.unary<float>(double2int); }
INSTRUCTION(opc_f2l)       { return m.unary<float>(float2ll); }
INSTRUCTION(opc_f2d)       { return m.unary<float>(convert<double>); }
INSTRUCTION(opc_d2i)       { return m.unary<double>(double2int); }
INSTRUCTION(opc_d2l)       { return m.unary<double>(double2ll); }
INSTRUCTION(opc_d2f)       { return m.unary<double>(convert<float>); }
// The result is again a full int: 200 becomes -56 as a byte, and -1 becomes 65535 as a char, which
// has no sign.
INSTRUCTION(opc_int2byte)  { return m.unary<int32_t>(narrow<int8_t>); }
INSTRUCTION(opc_int2char)  { return m.unary<int32_t>(narrow<unicode>); }
INSTRUCTION(opc_int2short) { return m.unary<int32_t>(narrow<int16_t>); }

INSTRUCTION(opc_ifeq)      { return m.branchOnZero(std::equal_to()); }
INSTRUCTION(opc_ifne)      { return m.branchOnZero(std::not_equal_to()); }
INSTRUCTION(opc_iflt)      { return m.branchOnZero(std::less()); }
INSTRUCTION(opc_ifge)      { return m.branchOnZero(std::greater_equal()); }
INSTRUCTION(opc_ifgt)      { return m.branchOnZero(std::greater()); }
INSTRUCTION(opc_ifle)      { return m.branchOnZero(std::less_equal()); }
INSTRUCTION(opc_if_icmpeq) { return m.branchOnPair(std::equal_to()); }
INSTRUCTION(opc_if_icmpne) { return m.branchOnPair(std::not_equal_to()); }
INSTRUCTION(opc_if_icmplt) { return m.branchOnPair(std::less()); }
INSTRUCTION(opc_if_icmpge) { return m.branchOnPair(std::greater_equal()); }
INSTRUCTION(opc_if_icmpgt) { return m.branchOnPair(std::greater()); }
INSTRUCTION(opc_if_icmple) { return m.branchOnPair(std::less_equal()); }
INSTRUCTION(opc_goto)      { return m.jump(m.ip->target); }
// Reads the address that jsr pushed and the subroutine stored in a local. The local keeps it, as
// nothing is popped.
INSTRUCTION(opc_ret)       { return m.jump(m.vars[m.ip->index].addr.get()); }

INSTRUCTION(opc_iaload)  { return m.loadElement<int32_t>(); }
INSTRUCTION(opc_laload)  { return m.loadElement<int64_t, int64_t>(); }
INSTRUCTION(opc_baload)  { return m.loadElement<int8_t>(); }
INSTRUCTION(opc_caload)  { return m.loadElement<unicode>(); }
INSTRUCTION(opc_saload)  { return m.loadElement<int16_t>(); }
INSTRUCTION(opc_iastore) { return m.storeElement<int32_t>(); }
INSTRUCTION(opc_lastore) { return m.storeElement<int64_t, int64_t>(); }
INSTRUCTION(opc_bastore) { return m.storeElement<int8_t>(); }
INSTRUCTION(opc_castore) { return m.storeElement<unicode>(); }

INSTRUCTION(opc_getfield_quick)   { return m.getField<int32_t>(); }
INSTRUCTION(opc_getfield2_quick)  { return m.getField<int64_t>(); }
INSTRUCTION(opc_putfield_quick)   { return m.putField<int32_t>(); }
INSTRUCTION(opc_putfield2_quick)  { return m.putField<int64_t>(); }
// The cell already leads to the variable, so unlike a field access there is no receiver to pop or
// to test for null.
INSTRUCTION(opc_getstatic_quick)  { return m.result(loadShared<int32_t>(m.ip->variable)); }
INSTRUCTION(opc_getstatic2_quick) { return m.result(loadShared<int64_t>(m.ip->variable)); }
INSTRUCTION(opc_putstatic_quick)  { return m.putStatic<int32_t>(); }
INSTRUCTION(opc_putstatic2_quick) { return m.putStatic<int64_t>(); }

INSTRUCTION(opc_ireturn) { return m.leave<int32_t>(); }
INSTRUCTION(opc_lreturn) { return m.leave<int64_t>(); }
INSTRUCTION(opc_return)  { return m.leave<void>(); }
// clang-format on

INSTRUCTION(opc_iinc) {
    // Works on the local in place, without touching the operand stack, and wraps on overflow like
    // iadd.
    int32_t& local = m.vars[m.ip->increment.index].i;
    local = wrappingAdd(local, m.ip->increment.amount);
    return Flow::Next;
}

INSTRUCTION(opc_jsr) {
    // The return address is the bytecode address of the following cell. It takes one word, so it
    // can be stored in a local like an int.
    m.push<int32_t>(m.ip[1].pc.bits());
    return m.jump(m.ip->target);
}

INSTRUCTION(opc_tableswitch) {
    const uint8_t* table = m.ip->table;  // default, low, high, offsets
    // Unsigned, so that one comparison checks both bounds. With low 1 and high 3, key 2 gives
    // index 1, which is within 2 and reads the offset at table + 16. Key 0 wraps to 4294967295 and
    // takes the default.
    const uint32_t low = readS4(table + 4);
    const uint32_t index = m.pop<int32_t>() - low;
    // Offsets count from the address of the switch instruction itself, not from the table.
    return m.jump(m.ip->pc + readS4(index <= readS4(table + 8) - low ? table + 12 + 4 * size_t{index} : table));
}

INSTRUCTION(opc_lookupswitch) {
    const uint8_t* table = m.ip->table;  // default, count, pairs of match and offset
    const uint8_t* pair = table + 8;
    // Each pair takes 8 bytes, so a count of 2 ends the pairs at table + 24. With a count of 0 the
    // search stops at once and the default is taken.
    const uint8_t* end = pair + 8 * readS4(table + 4);
    const int32_t key = m.pop<int32_t>();
    while (pair != end && readS4(pair) != key) pair += 8;
    return m.jump(m.ip->pc + readS4(pair != end ? pair + 4 : table));
}

INSTRUCTION(opc_arraylength) {
    const Handle* array = m.popHandle();
    return array ? m.result(obj_length(array)) : m.raiseNullPointer();
}

INSTRUCTION(opc_aastore) {
    // The value lies on top, above index and array, so it has to come off first.
    Handle* value = m.popHandle();
    return m.withElement([&](Handle* array, uint32_t index) {
        ClassClass* wanted = elementClassOf(array);
        // The cheap cases come first: null fits any array, an array of Object takes anything, and
        // an object of exactly the element class needs no search. Only the rest pays for
        // checkElement.
        if (value && wanted && wanted != classobject && value->methods != koda::toWord(wanted->methodtable)) {
            m.save();
            // Nothing has been stored yet, so a refused element leaves the array unchanged.
            if (!checkElement(value, wanted, m.ee)) return Flow::Leave;
        }
        storeShared(array->obj.as<Ptr32<Handle>>() + index, Ptr32<Handle>(value));
        return Flow::Next;
    });
}

// The dropped arguments stay where they are in memory, and drop gives the first of them. A Java
// callee's locals begin right there if its frame fits into the chunk.
INSTRUCTION(opc_invokestatic_quick) { return m.invoke(m.ip->method, m.drop(m.ip->method->args_size)); }

INSTRUCTION(opc_invokenonvirtual_quick) {
    methodblock* mb = m.ip->method;
    // The method is fixed in the cell, so the receiver plays no part in choosing it.
    return m.invokeOnReceiver(mb->args_size, [&](Handle*, stack_item* args) { return m.invoke(mb, args); });
}

// Only an object whose class has a finalizer needs more than the call. Object's constructor may be called on an array.
// Left to itself, the compiler would not inline a lambda with two calls in it, and every constructor call would pay.
INSTRUCTION(kConstruct) {
    methodblock* mb = m.ip->method;
    return m.invokeOnReceiver(mb->args_size, [&](Handle* object, stack_item* args) INLINE_LAMBDA {
        if (methodTableFor(object)->classdescriptor->finalizer) [[unlikely]]
            return m.construct(mb, args);
        return m.invoke(mb, args);
    });
}

INSTRUCTION(opc_invokevirtual_quick) {
    return m.invokeOnReceiver(m.ip->call.words, [&](Handle* receiver, stack_item* args) {
        // Here the selector is an index into the receiver's method table, so an override is found
        // by one load.
        return m.invoke(obj_methodtable(receiver)->methods[m.ip->call.selector], args);
    });
}

// Differs from the plain virtual call in going through methodTableFor, which also copes with a
// receiver that is an array.
INSTRUCTION(opc_invokevirtualobject_quick) {
    return m.invokeOnReceiver(m.ip->call.words, [&](Handle* receiver, stack_item* args) {
        return m.invoke(methodTableFor(receiver)->methods[m.ip->call.selector], args);
    });
}

INSTRUCTION(opc_invokeinterface_quick) {
    return m.invokeOnReceiver(m.ip->call.words, [&](Handle* receiver, stack_item* args) {
        const methodtable* table = methodTableFor(receiver);
        // The slot guessed last time is a byte within the bytecode itself, which other threads may
        // rewrite meanwhile. Relaxed order is enough, because the guess is checked against this
        // receiver before use.
        const uint8_t slot = __atomic_load_n(m.ip->pc + kCachedSlotByte, __ATOMIC_RELAXED);
        // The slot may come from a class with a larger table: slot 12 is out of range for a table
        // of 8, and the search takes over.
        methodblock* mb = slot < table->classdescriptor->methodtable_size ? table->methods[slot] : nullptr;
        // A call from one loader's class to another's is checked by the search. Only a method's code caches a slot.
        if (mb && mb->fb.ID == m.ip->call.selector && !(mb->fb.access & ACC_STATIC) &&
            mb->fb.clazz->loader == m.frame->current_method->fb.clazz->loader) {
            return m.invoke(mb, args);
        }
        searchAndInvoke(m.ip, args, m.ee, m.attention);
        return Flow::Leave;
    });
}

INSTRUCTION(opc_new_quick) {
    // Allocation may need the collector, which has to find this frame's stack top up to date.
    m.save();
    return m.created(newobject(m.ip->clazz, m.ip->pc, m.ee));
}

INSTRUCTION(opc_newfromname) {
    Handle* name = m.popHandle();
    m.save();
    return m.created(newFromName(static_cast<Hjava_lang_String*>(name), m.ee));
}

INSTRUCTION(opc_newarray) {
    // The count is off the stack before the save, so the frame no longer includes it. A negative
    // count is passed on for newArray to deal with.
    const int32_t count = m.pop<int32_t>();
    m.save();
    return m.created(newArray(m.ip->word, count, nullptr, m.ee));
}

INSTRUCTION(opc_anewarray_quick) {
    const int32_t count = m.pop<int32_t>();
    m.save();
    return m.created(newArray(T_CLASS, count, m.ip->clazz, m.ee));
}

INSTRUCTION(opc_multianewarray_quick) {
    // The instruction is the opcode, a two-byte class index and then the number of dimensions,
    // hence byte 3.
    const int dimensions = m.ip->pc[3];
    m.save();
    // The save comes before the drop, so the frame's top still covers the dimension counts while
    // newMultiArray reads them.
    return m.created(newMultiArray(m.ip->clazz, dimensions, m.drop(dimensions), m.ee));
}

INSTRUCTION(opc_checkcast_quick) {
    Handle* object = m.popHandle();
    // Put back at once, because a successful cast leaves the object on the stack, and it must be
    // there when the frame is saved.
    m.pushHandle(object);
    // Null passes every cast, and an object of exactly the wanted class needs no search. Neither
    // case pays for a save.
    if (!object || object->methods == koda::toWord(m.ip->clazz->methodtable)) return Flow::Next;
    m.save();
    checkCast(object, m.ip->clazz, m.ee);
    return m.checked();
}

INSTRUCTION(opc_instanceof_quick) {
    Handle* object = m.popHandle();
    m.save();
    m.push<int32_t>(is_instance_of(object, m.ip->clazz, m.ee));
    // The test itself can raise an exception, so the answer counts only if none is pending.
    return m.checked();
}

INSTRUCTION(opc_athrow) {
    Handle* exception = m.popHandle();
    // Throwing null raises a NullPointerException in its place.
    if (!exception) return m.raiseNullPointer();
    m.save();
    exceptionThrow(m.ee, exception);
    return Flow::Leave;
}

INSTRUCTION(opc_monitorenter) {
    Handle* object = m.popHandle();
    // Entering may block while other threads run, so the frame has to be current before the wait.
    m.save();
    monitorEnter(object);
    return m.checked();
}

INSTRUCTION(opc_monitorexit) {
    Handle* object = m.popHandle();
    m.save();
    monitorExit(object);
    return m.checked();
}

INSTRUCTION(opc_verifystack) {
    m.save();
    reportStackHeight(m.frame);
    // Empties the operand stack: the distance from its base to the top is the number of words to
    // drop, so 3 words in use drop 3. Execution then goes on with the next instruction.
    m.drop(m.flush() - m.frame->ostack);
    return Flow::Next;
}

INSTRUCTION(kUnresolved) {
    // The pointer has not moved on, so the saved position is this instruction and not the one
    // after it.
    m.save();
    quicken(m.ee);
    return Flow::Leave;
}

// Being a meaning like the others, this gets a handler too, so an undefined opcode ends in a Java
// exception when it is reached, not when its handler is selected.
INSTRUCTION(kUndefined) { return m.raise("java/lang/InternalException", "undefined opcode"); }

#undef INSTRUCTION

// Naming a deleted perform makes the requirement false instead of stopping the compilation. The
// concept has to stay below the specializations, which must be declared before anything uses them.
template <Opcode opcode>
concept HasMeaning = requires(Machine& m) {
    perform<opcode>(m);
};

}  // namespace instructions
