// Rewriting an instruction that names a constant into its quick form.
#include "interpreter/quicken.h"

#include <cstdio>
#include <optional>

#include "classes.h"
#include "classes/accepted_tags.h"
#include "exceptions.h"
#include "interpreter/cell.h"
#include "interpreter/trace.h"
#include "monitor.h"
#include "panic.h"
#include "utf.h"

namespace {

// Turns an instruction that names a constant pool entry into a quick one that its handler can run
// without resolving. The path is read, resolve, choose, write: quicken copies the instruction,
// resolves its entry, lets quickForm pick opcode and operands, then stores them and retranslates
// the cell. The lock is held for the copy and again for the store, but not while resolving, which
// keeps to the rule that no other lock is taken under it. Several threads may therefore work on
// one instruction at once, and each step allows for another having finished first. An empty Form
// means that an exception has been raised and the code stays as it was.
sys_mon_t rewriteLock;

// The first three bytes of an instruction.
struct Form {
    // Opcode and operands lie next to each other as bytes, so that a Form can be handed to
    // poolIndex as if it were code.
    uint8_t opcode;
    uint8_t operands[2];
};

// Operands are read under the lock: another thread may be rewriting them, and a slot is no pool index.
Form readForm(const uint8_t* pc) {
    RewriteLock lock;
    // A two-byte instruction such as ldc1 has no third byte of its own, so 0 stands in for it and
    // the next instruction is not read.
    return {pc[0], {pc[1], fixedLength(pc[0]) > 2 ? pc[2] : uint8_t{0}}};
}

void writeForm(uint8_t* pc, Form form) {
    // Another thread has written this form already. Writing again would also set the cached slot
    // of an interface call back to 0.
    if (pc[0] == form.opcode) return;
    pc[1] = form.operands[0];
    if (fixedLength(form.opcode) > 2) pc[2] = form.operands[1];
    // Slot 0 means nothing found yet: findInterfaceMethod starts its search at slot 1.
    if (form.opcode == opc_invokeinterface_quick) pc[4] = 0;
    // Operands first, opcode last: a thread that sees the quick opcode must also see its operands.
    __atomic_store_n(pc, form.opcode, __ATOMIC_RELEASE);
}

Form withOpcode(Form form, int opcode) {
    form.opcode = static_cast<uint8_t>(opcode);
    return form;
}

// The quick form has one byte for a slot, so 255 is the highest that can be written.
uint8_t slotByte(uint32_t slot) {
    sysAssert(slot <= UINT8_MAX);
    return static_cast<uint8_t>(slot);
}

std::optional<Form> quickFieldForm(ExecEnv* ee, Form form, const fieldblock* fb) {
    const bool wantsStatic = form.opcode == opc_getstatic || form.opcode == opc_putstatic;
    // The field may have become static, or stopped being so, since the calling class was compiled.
    if (wantsStatic != bool(fb->access & ACC_STATIC)) {
        raiseClassChange(ee, fb->clazz, ": field %s used to be %s", fb->name, wantsStatic ? "static" : "dynamic");
        return {};
    }
    // Each family runs get, put, get2, put2.
    const int variant = (form.opcode == opc_putstatic || form.opcode == opc_putfield) + (isWide(fb) ? 2 : 0);
    // The static forms keep the pool index as their operand; only the instance forms replace it
    // with a slot.
    if (wantsStatic) return withOpcode(form, opc_getstatic_quick + variant);
    // The offset counts bytes and the slot counts words: offset 12 becomes slot 3.
    form.operands[0] = slotByte(fb->u.offset / sizeof(stack_item));
    return withOpcode(form, opc_getfield_quick + variant);
}

std::optional<Form> quickMethodForm(ExecEnv* ee, Form form, const methodblock* mb) {
    const fieldblock& fb = mb->fb;
    const bool wantsStatic = form.opcode == opc_invokestatic;
    if (wantsStatic != bool(fb.access & ACC_STATIC)) {
        raiseClassChange(ee, fb.clazz, ": method %s%s used to be %s", fb.name, fb.signature,
                         wantsStatic ? "static" : "dynamic");
        return {};
    }
    if (wantsStatic) return withOpcode(form, opc_invokestatic_quick);
    if (form.opcode == opc_invokenonvirtual) return withOpcode(form, opc_invokenonvirtual_quick);
    // Methods of classobject get an opcode of their own because the receiver may be an array,
    // which answers them through that class's method table. Both forms hold the table slot and
    // then the number of argument words, which tells how far below the top the receiver lies.
    return Form{fb.clazz == classobject ? opc_invokevirtualobject_quick : opc_invokevirtual_quick,
                {slotByte(fb.u.offset), mb->args_size}};
}

std::optional<Form> quickForm(ExecEnv* ee, Form form, const cp_item_type* pool, unsigned index) {
    const cp_item_type& entry = pool[index];
    switch (form.opcode) {
        case opc_ldc1: return withOpcode(form, opc_ldc1_quick);
        case opc_ldc2: return withOpcode(form, opc_ldc2_quick);
        case opc_ldc2w: return withOpcode(form, opc_ldc2w_quick);
        case opc_anewarray: return withOpcode(form, opc_anewarray_quick);
        case opc_multianewarray: return withOpcode(form, opc_multianewarray_quick);
        case opc_checkcast: return withOpcode(form, opc_checkcast_quick);
        case opc_instanceof: return withOpcode(form, opc_instanceof_quick);
        case opc_new:
            // Checked once, here: after the rewrite the instruction no longer passes through
            // quickening.
            if (!checkInstantiable(ee, entry.clazz, entry.clazz->name)) return {};
            return withOpcode(form, opc_new_quick);
        case opc_getstatic:
        case opc_putstatic:
        case opc_getfield:
        case opc_putfield:
            if (tracing()) traceFieldResolved(ee, form.opcode, entry.fb);
            return quickFieldForm(ee, form, entry.fb);
        case opc_invokevirtual:
        case opc_invokenonvirtual:
        case opc_invokestatic:
            if (tracing()) traceMethodResolved(ee, form.opcode, entry.mb);
            return quickMethodForm(ee, form, entry.mb);
        case opc_invokeinterface: {
            // A resolved interface entry holds the index of its name and type in the low 16 bits.
            // The quick form names that entry directly, high byte first: 0x0123 is written as
            // 0x01, 0x23.
            const auto nameAndType = static_cast<uint16_t>(entry.i);
            if (tracing()) traceInterfaceResolved(ee, pool[nameAndType].i);
            return Form{opc_invokeinterface_quick, {uint8_t(nameAndType >> 8), uint8_t(nameAndType)}};
        }
        // Already quick with a pool operand, because another thread was faster. The form goes back
        // unchanged, and writeForm then finds nothing to do.
        default: return form;
    }
}

}  // namespace

RewriteLock::RewriteLock() { sysMonitorEnter(&rewriteLock); }
RewriteLock::~RewriteLock() { sysMonitorExit(&rewriteLock); }

void registerRewriteLock() { monitorRegister(&rewriteLock, "Code rewrite lock"); }

void quicken(ExecEnv* ee) {
    JavaFrame* frame = ee->current_frame;
    uint8_t* pc = frame->lastpc;
    cp_item_type* pool = frame->constant_pool;
    // The frame resumes at this same instruction, not behind it, so that the quick form runs next.
    frame->returnpc = pc;

    std::optional<Form> form = readForm(pc);
    // An operand that is a slot shows that another thread has rewritten the instruction since this
    // one met it. There is nothing to resolve then, but the cell is still brought up to date
    // below.
    if (kOpcodes[form->opcode].operands != Operands::Slot) {
        const unsigned index = poolIndex(form->opcode, &form->opcode);
        if (!ResolveClassConstant(pool, index, ee, acceptedTags(form->opcode)) || exceptionOccurred(ee)) return;
        form = quickForm(ee, *form, pool, index);
        if (!form) return;
    }

    RewriteLock lock;
    writeForm(pc, *form);
    // Under the same lock as the bytes, so that no other rewrite comes between the code and its
    // cell. A frame without a method has no cells to renew.
    if (frame->current_method) retranslate(frame->current_method, pc);
}

void raiseClassChange(ExecEnv* ee, const ClassClass* cb, const char* format, ...) {
    char detail[256];
    const size_t used = std::strlen(classname2string(cb->name, detail, sizeof detail));
    va_list args;
    va_start(args, format);
    // The text goes on where the class name ends, and is cut off when both together exceed 255
    // characters.
    std::vsnprintf(detail + used, sizeof detail - used, format, args);
    va_end(args);
    SignalError(ee, "java/lang/IncompatibleClassChangeException", detail);
}

bool checkInstantiable(ExecEnv* ee, ClassClass* cb, const char* name) {
    const char* refusal = nullptr;
    if (cb->access & (ACC_INTERFACE | ACC_ABSTRACT)) {
        // The code that asks is the current frame's method, so that frame must have one.
        refusal = "java/lang/IncompatibleTypeException";
    } else if (!VerifyClassAccess(ee->current_frame->current_method->fb.clazz, cb, false)) {
        refusal = "java/lang/IllegalAccessException";
    }
    if (refusal) SignalError(ee, refusal, name);
    return !refusal;
}
