// From code bytes to cells.
#include <algorithm>
#include <bit>

#include "interpreter/cell.h"
#include "interpreter/quicken.h"
#include "koda/memory.h"
#include "panic.h"

namespace {

// A load or store. Both families run through the types int, long, float, double, reference.
Cell localAccess(int type, uint32_t index, Opcode oneWord, Opcode twoWords) {
    // The types are numbered 0 to 4 in that order, so the odd ones, long (1) and double (3), are
    // those that take two words.
    return {.index = index, .op = type % 2 ? twoWords : oneWord};
}

Cell constant(int32_t word) { return {.word = word, .op = kConstant}; }
Cell wideConstant(int64_t words) { return {.wide = words, .op = kConstant2}; }

// The opcode whose meaning this one shares.
Opcode canonical(Opcode opcode) {
    // Opcodes are merged where they move or compare the same bits: a float, an int and a reference
    // each fill one word. The stores of short and char both keep the low 16 bits, but their loads
    // extend the sign differently and so stay apart.
    switch (opcode) {
        case opc_faload:
        case opc_aaload: return opc_iaload;
        case opc_daload: return opc_laload;
        case opc_fastore: return opc_iastore;
        case opc_dastore: return opc_lastore;
        case opc_sastore: return opc_castore;
        case opc_if_acmpeq: return opc_if_icmpeq;
        case opc_if_acmpne: return opc_if_icmpne;
        case opc_freturn:
        case opc_areturn: return opc_ireturn;
        case opc_dreturn: return opc_lreturn;
        default: return opcode;
    }
}

bool isConstructor(const methodblock* mb) { return mb->fb.name == std::string_view("<init>"); }

// Quick forms carry their operand in the code bytes or in a resolved pool entry. What is resolved
// here goes straight into the cell, so the handler need not look at the pool.
Cell decodeQuick(Opcode opcode, const uint8_t* pc, const cp_item_type* pool, const methodblock* mb) {
    // The operand byte of these is used as it stands and must not be taken for a pool index.
    if (within(opcode, opc_getfield_quick, opc_putfield2_quick)) return {.index = pc[1], .op = opcode};
    if (kOpcodes[opcode].operands == Operands::Slot) return {.call = {pc[1], pc[2]}, .op = opcode};

    // A class file may hold a quick form of its own, whose entry nothing has resolved.
    const unsigned index = poolIndex(opcode, pc);
    // The bounds can be checked only when the method, and through it the size of the pool, is
    // known.
    if (mb && (index == 0 || index >= mb->fb.clazz->constantpool_count)) return {.op = kUndefined};
    if (!isResolved(pool, index)) return {.op = kUnresolved};

    const cp_item_type& entry = pool[index];
    switch (opcode) {
        case opc_ldc1_quick:
        case opc_ldc2_quick: return constant(entry.i);
        case opc_ldc2w_quick: return wideConstant(loadWide<int64_t>(&entry));
        case opc_getstatic_quick:
        // A one-word static lives in the field block itself, so the cell points there. A two-word
        // static is reached through the address that the block holds.
        case opc_putstatic_quick: return {.variable = &entry.fb->u.static_value, .op = opcode};
        case opc_getstatic2_quick:
        case opc_putstatic2_quick: return {.variable = entry.fb->u.static_address, .op = opcode};
        case opc_invokenonvirtual_quick:
            return {.method = entry.mb, .op = isConstructor(entry.mb) ? kConstruct : opcode};
        case opc_invokestatic_quick: return {.method = entry.mb, .op = opcode};
        case opc_invokeinterface_quick: return {.call = {static_cast<uint32_t>(entry.i), pc[3]}, .op = opcode};
        default: return {.clazz = entry.clazz, .op = opcode};
    }
}

// The operand is the distance from the first opcode of its family: opc_iconst_m1 gives -1, and
// opc_fconst_2 gives the bits of 2.0f.
Cell decodeImplicitOperand(Opcode op) {
    if (op == opc_aconst_null) return constant(0);
    if (within(op, opc_iconst_m1, opc_iconst_5)) return constant(op - opc_iconst_0);
    if (within(op, opc_lconst_0, opc_lconst_1)) return wideConstant(op - opc_lconst_0);
    if (within(op, opc_fconst_0, opc_fconst_2)) return constant(std::bit_cast<int32_t>(float(op - opc_fconst_0)));
    if (within(op, opc_dconst_0, opc_dconst_1)) return wideConstant(std::bit_cast<int64_t>(double(op - opc_dconst_0)));
    // Each type has four opcodes, for locals 0 to 3. dload_2 is 14 past iload_0: 14 / 4 is type 3,
    // double, and 14 % 4 is local 2, which makes a kLoad2.
    if (within(op, opc_iload_0, opc_aload_3)) {
        return localAccess((op - opc_iload_0) / 4, (op - opc_iload_0) % 4, kLoad, kLoad2);
    }
    if (within(op, opc_istore_0, opc_astore_3)) {
        return localAccess((op - opc_istore_0) / 4, (op - opc_istore_0) % 4, kStore, kStore2);
    }
    return {.op = canonical(op)};
}

// A branch looks up its target's cell through mb, so mb->cell_at must already be filled for every
// offset when this runs.
Cell decodeOperand(uint8_t* pc, const cp_item_type* pool, const methodblock* mb) {
    const auto op = static_cast<Opcode>(opcodeAt(pc));
    if (op >= kOpcodeCount) return {.op = kUndefined};
    if (op >= kFirstQuickOpcode) return decodeQuick(op, pc, pool, mb);

    switch (kOpcodes[op].operands) {
        case Operands::None: return decodeImplicitOperand(op);
        case Operands::Byte: return constant(static_cast<int8_t>(pc[1]));
        case Operands::Short: return constant(readS2(pc + 1));
        case Operands::ArrayType: return {.word = pc[1], .op = op};
        // The local's index is unsigned and the amount is signed: the bytes 200 and 0xFF add -1 to
        // local 200.
        case Operands::Increment: return {.increment = {pc[1], static_cast<int8_t>(pc[2])}, .op = op};
        // The distance counts from the opcode, not from its operand or the next instruction.
        case Operands::Branch: return {.target = cellAt(mb, pc + readS2(pc + 1)), .op = canonical(op)};
        case Operands::Switch: return {.table = mb->code + switchTableOffset(pc - mb->code), .op = op};
        case Operands::Local:
            if (op == opc_ret) return {.index = pc[1], .op = op};
            return op <= opc_aload ? localAccess(op - opc_iload, pc[1], kLoad, kLoad2)
                                   : localAccess(op - opc_istore, pc[1], kStore, kStore2);
        // What remains needs a pool entry that has not been quickened yet. retranslate decodes the
        // cell again later.
        default: return {.op = kUnresolved};
    }
}

// Calls visit(offset) for each whole instruction.
template <class Visit>
void forEachInstruction(const methodblock* mb, Visit visit) {
    // The walk also ends at an instruction of length 0, which has no whole form here. Each pass
    // stops at the same place, so the count made first fits the cells filled later.
    for (int offset = 0, length; offset < mb->code_length; offset += length) {
        length = instructionLength(mb->code, mb->code_length, offset);
        if (length == 0) break;
        visit(offset);
    }
}

template <class T>
T* allocateArray(size_t count) {
    void* block = koda::allocate(count * sizeof(T));
    if (!block) out_of_memory();
    return static_cast<T*>(block);
}

// Every cell of a translated method, with the undefined one that ends them.
std::span<Cell> cellsOf(const methodblock* mb) { return {mb->cell_at[0].get(), mb->cell_at[mb->code_length] + 1}; }

// The choice for a cell may depend on the cells behind it, so those must be decoded first. The
// release store makes the operand visible to a thread that acquires the handler.
void selectHandlers(std::span<Cell> cells, size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
        __atomic_store_n(&cells[i].handler, selectHandler(cells.subspan(i)), __ATOMIC_RELEASE);
    }
}

}  // namespace

Cell decode(uint8_t* pc, const cp_item_type* pool, const methodblock* mb) {
    // The end of the code has no byte to read, so its cell is made without looking.
    Cell cell = mb && pc == mb->code + mb->code_length ? Cell{.op = kUndefined} : decodeOperand(pc, pool, mb);
    cell.pc = pc;
    return cell;
}

void translate(methodblock* mb) {
    RewriteLock lock;
    // Another thread may have translated the method while this one waited for the lock.
    if (mb->cell_at) return;

    size_t count = 0;
    forEachInstruction(mb, [&](int) { ++count; });
    Cell* cells = allocateArray<Cell>(count + 1);

    // Branches find their targets through a draft, so that no other thread sees the table before it is whole.
    methodblock draft{.fb = mb->fb, .code = mb->code, .code_length = mb->code_length};
    draft.cell_at = allocateArray<Ptr32<Cell>>(mb->code_length + 1);
    // Offsets inside an instruction keep pointing at the undefined last cell, so a branch there
    // ends up on it. With instructions at 0, 1 and 4 in 5 bytes, offsets 2, 3 and 5 lead to
    // cells[3].
    std::fill_n(draft.cell_at, mb->code_length + 1, &cells[count]);
    Cell* next = cells;
    // This pass must be complete before any decoding, since a branch may go forward.
    forEachInstruction(mb, [&](int offset) { draft.cell_at[offset] = next++; });

    auto fill = [&](int offset) {
        *draft.cell_at[offset].get() = decode(mb->code + offset, mb->fb.clazz->constantpool, &draft);
    };
    forEachInstruction(mb, fill);
    fill(mb->code_length);
    selectHandlers(cellsOf(&draft), 0, count + 1);

    __atomic_store_n(&mb->cell_at, draft.cell_at, __ATOMIC_RELEASE);
    if (mb->invoker == invokeJavaMethod) __atomic_store_n(&mb->plain_entry, cells, __ATOMIC_RELEASE);
}

void retranslate(methodblock* mb, uint8_t* pc) {
    const std::span<Cell> cells = cellsOf(mb);
    const size_t at = cellAt(mb, pc) - cells.data();
    // The cell has been translated since, perhaps by another thread.
    if (cells[at].op != kUnresolved) return;

    // No handler reads the operand of an unresolved cell, so it can change under the threads that run this code.
    const Cell quick = decode(pc, mb->fb.clazz->constantpool, mb);
    // The operand goes in first and the handler last, so whoever sees the new handler finds its
    // operand in place.
    cells[at].wide = quick.wide;
    cells[at].op = quick.op;
    // Earlier cells may now start a sequence that includes this one, so their handlers are chosen
    // again. If the longest sequence were 3, cell 10 would redo 8 to 10; cell 1 starts at 0, as
    // the minimum keeps the subtraction from wrapping.
    selectHandlers(cells, at - std::min<size_t>(at, kLongestSequence - 1), at + 1);
}
