// The class-file reader.
//
// It trusts nothing in the file. In a record that it accepts, every index in the constant pool lies inside the pool,
// the interfaces are named classes, and each constant value is of its field's type. Whether the entries fit together,
// and what the code does, is for the verifier to say.
#include <vector>

#include "classes/munge.h"
#include "classes/record.h"
#include "signature.h"

namespace {

// Turns the bytes of a class file into a filled class record. One cursor, which also carries the
// record, passes by reference from step to step, so each step starts where the last one stopped:
// header, constant pool, identity, fields, methods, attributes. The order matters: the header's
// minor version decides whether names in the pool are translated, and the later steps look up
// names and constants in that pool. A failed check throws, which abandons the parse, and
// createInternalClass turns that into false and a reason.
constexpr uint32_t kMagic = 0xCAFEBABE;
constexpr uint16_t kMajorVersion = 45;

constexpr const char* kBadIndex = "Illegal constant pool index";
constexpr const char* kBadAttributeSize = "Wrong size for VALUE attribute";
constexpr const char* kNoMemory = "Out of memory";

// Thrown by a failed check, and caught before the reader returns.
struct Rejection {
    // Points to a string literal, so it stays valid for the caller after the reader has returned.
    const char* reason;
};

void require(bool condition, const char* reason) {
    if (!condition) throw Rejection{reason};
}

struct CICcontext {
    // The next unread byte. Only getNbytes moves it, which keeps it from passing end_ptr.
    const uint8_t* ptr;
    const uint8_t* end_ptr;
    ClassClass* cb;
};

// ---- Bytes, memory and references ----

// Steps over n bytes, and gives the first of them.
const uint8_t* getNbytes(CICcontext& in, size_t n) {
    // Compares with the number of bytes left instead of adding n to the pointer first, so a stated
    // length of nearly 4 GB cannot form an address beyond the image.
    require(n <= static_cast<size_t>(in.end_ptr - in.ptr), "Truncated class file");
    in.ptr += n;
    return in.ptr - n;
}

uint8_t get1byte(CICcontext& in) { return *getNbytes(in, 1); }

uint16_t get2bytes(CICcontext& in) {
    const uint8_t* bytes = getNbytes(in, 2);
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint32_t get4bytes(CICcontext& in) {
    // The high half is read in a statement of its own, because the operands of | may be evaluated
    // in either order.
    const uint32_t high = get2bytes(in);
    return high << 16 | get2bytes(in);
}

template <class T>
T* allocate(ClassClass* cb, size_t count) {
    // An empty table is null and takes no memory. Other memory comes zeroed and hangs on the
    // record, so a check that throws later has nothing to release.
    if (count == 0) return nullptr;
    void* memory = allocateForClass(cb, count * sizeof(T));
    require(memory, kNoMemory);
    return static_cast<T*>(memory);
}

// Reads a count, and then that many elements.
template <class T, class ReadElement>
void readArray(CICcontext& in, T*& array, uint16_t& count, ReadElement readElement) {
    count = get2bytes(in);
    array = allocate<T>(in.cb, count);
    for (T& element : std::span(array, count)) readElement(in, element);
}

bool isEntry(const ClassClass* cb, unsigned index, ConstantTag tag) {
    // The range comes first, since the type of an index beyond the pool would be read from outside
    // the type table. Entry 0 is never given a type by the reader, so it matches no tag.
    return index < cb->constantpool_count && constantTag(cb->constantpool, index) == tag;
}

const char* getAsciz(CICcontext& in) {
    const unsigned index = get2bytes(in);
    require(isEntry(in.cb, index, CONSTANT_Utf8), kBadIndex);
    return in.cb->constantpool[index].cp;
}

const char* getAscizFromClass(const ClassClass* cb, unsigned index) {
    // The entry must still hold the index of a name. readIdentity resolves the class's own entry
    // before it reads the super class, so a class that names that same entry as its super class is
    // rejected here.
    require(isEntry(cb, index, CONSTANT_Class) && !isResolved(cb->constantpool, index), kBadIndex);
    const char* name = GetClassConstantClassName(cb->constantpool, index);
    // The index within a Class entry has only been checked to lie inside the pool. Whether it
    // leads to a text shows here.
    require(name, kBadIndex);
    return name;
}

// ---- Old package names ----

bool hasOldPackageNames(const ClassClass* cb) { return cb->minor_version <= 1; }

using Munger = std::string (*)(const char*);

const char* munged(ClassClass* cb, const char* text, Munger munge) {
    const std::string translation = munge(text);
    // Gives back the same pointer when nothing changes, so only a translated text costs the record
    // memory.
    if (translation == text) return text;
    const char* copy = copyForClass(cb, translation);
    require(copy, kNoMemory);
    return copy;
}

void MungeIncompatibleConstantPool(ClassClass* cb) {
    cp_item_type* pool = cb->constantpool;
    // Marks the texts first and translates them afterwards, so a text that several entries share
    // is translated once. A Class entry that holds 7 marks slot 7, and the second loop then
    // replaces the text of entry 7. The slots cannot be overrun, as getIndex has checked the
    // indexes.
    std::vector<Munger> mungers(cb->constantpool_count);
    for (unsigned index = 1; index < cb->constantpool_count; index++) {
        if (constantTag(pool, index) == CONSTANT_Class) mungers[pool[index].i] = MungeClassname;
        if (constantTag(pool, index) == CONSTANT_NameAndType) mungers[secondIndex(pool[index])] = MungeSignature;
    }
    for (unsigned index = 1; index < cb->constantpool_count; index++)
        if (mungers[index] && constantText(pool, index)) pool[index].cp = munged(cb, pool[index].cp, mungers[index]);
}

// ---- The constant pool ----

bool isWideConstant(uint8_t tag) { return tag == CONSTANT_Long || tag == CONSTANT_Double; }

// Looks ahead over the entries for the room that their texts need.
size_t measureTexts(CICcontext in, unsigned count) {
    // The cursor is a copy, so readConstantPool still stands at the first entry when this returns.
    size_t textBytes = 0;
    for (unsigned index = 1; index < count; index++) {
        switch (get1byte(in)) {
            case CONSTANT_Utf8: {
                const uint16_t length = get2bytes(in);
                getNbytes(in, length);
                // One byte more for the closing zero, which the zeroed memory supplies: texts of 3
                // and 5 bytes need 10.
                textBytes += length + 1;
                break;
            }
            case CONSTANT_Class:
            case CONSTANT_String: getNbytes(in, 2); break;
            case CONSTANT_Integer:
            case CONSTANT_Float:
            case CONSTANT_Fieldref:
            case CONSTANT_Methodref:
            case CONSTANT_InterfaceMethodref:
            case CONSTANT_NameAndType: getNbytes(in, 4); break;
            case CONSTANT_Long:
            case CONSTANT_Double:
                getNbytes(in, 8);
                // A long or double takes two indexes, and both must lie inside the pool. With a
                // count of 5, one at index 3 also takes 4 and fits, while one at index 4 would
                // need 5 and is rejected. readConstant relies on this when it writes the second
                // cell.
                require(++index < count, kBadIndex);
                break;
            default: throw Rejection{"Illegal constant pool type"};
        }
    }
    return textBytes;
}

uint32_t getIndex(CICcontext& in) {
    // Kept in 32 bits so that readConstant can shift it into the upper half of a cell. Only the
    // range is checked, because the entry referred to may not have been read yet.
    const uint32_t index = get2bytes(in);
    require(index < in.cb->constantpool_count, kBadIndex);
    return index;
}

// Fills the entry's cells and gives its type byte. A text goes to `texts`, which moves on.
uint8_t readConstant(CICcontext& in, cp_item_type* cell, char*& texts) {
    const auto tag = static_cast<ConstantTag>(get1byte(in));
    switch (tag) {
        case CONSTANT_Utf8: {
            const uint16_t length = get2bytes(in);
            cell->cp = static_cast<char*>(std::memcpy(texts, getNbytes(in, length), length));
            texts += length + 1;
            return resolved(tag);
        }
        case CONSTANT_Long:
        // The high word comes first in the file and goes to the second cell; the fall-through puts
        // the low word in the first. The value 0x0000000100000002 leaves 1 in cell[1] and 2 in
        // cell[0].
        case CONSTANT_Double: cell[1].i = get4bytes(in); [[fallthrough]];
        case CONSTANT_Integer:
        case CONSTANT_Float: cell->i = get4bytes(in); return resolved(tag);
        case CONSTANT_Class:
        case CONSTANT_String: cell->i = getIndex(in); return tag;
        default:
            // Two indexes share the cell, the first in the upper half: 3 and 9 give 0x00030009.
            // Separate statements keep the reads in file order. Only references and NameAndType
            // entries get here, since measureTexts has rejected unknown types.
            cell->i = getIndex(in) << 16;
            cell->i |= getIndex(in);
            return tag;
    }
}

void readConstantPool(CICcontext& in) {
    ClassClass* cb = in.cb;
    const uint16_t count = get2bytes(in);
    // Entry 0 always exists, as its cell holds the pointer to the type table.
    require(count > 0, kBadIndex);
    // All texts share one block, sized before any is copied. Without texts it is null, and
    // readConstant never touches it.
    char* texts = allocate<char>(cb, measureTexts(in, count));
    require(allocateConstantPool(cb, count), kNoMemory);

    uint8_t* types = cb->constantpool[0].types;
    for (unsigned index = 1; index < count; index++) {
        types[index] = readConstant(in, &cb->constantpool[index], texts);
        // The second index gets a type without a tag, so that a reference to the middle of a long
        // or double is not accepted as a constant.
        if (isWideConstant(constantTag(cb->constantpool, index))) types[++index] = CONSTANT_POOL_ENTRY_RESOLVED;
    }
    // Has to wait for the last entry, since a Class entry may refer to a text that comes after it.
    if (hasOldPackageNames(cb)) MungeIncompatibleConstantPool(cb);
}

// ---- Attributes ----

// Calls readAttribute(name, length) for each; what that does not take, by answering false, is skipped.
template <class ReadAttribute>
void readAttributes(CICcontext& in, ReadAttribute readAttribute) {
    for (unsigned left = get2bytes(in); left > 0; left--) {
        const std::string_view name = getAsciz(in);
        const uint32_t length = get4bytes(in);
        // A callback that answers true must have consumed exactly `length` bytes, or the next
        // attribute would be read from the wrong place. Each callback checks this itself.
        if (!readAttribute(name, length)) getNbytes(in, length);
    }
}

void requireLength(const CICcontext& in, const uint8_t* start, uint32_t length, const char* reason) {
    require(in.ptr - start == length, reason);
}

// ---- Fields ----

void readMember(CICcontext& in, fieldblock& fb) {
    fb.clazz = in.cb;
    // This bit is the runtime's own mark for a constant that has been read. Taken from the file,
    // it would claim a constant where there is none, so only readField sets it.
    fb.access = get2bytes(in) & ~ACC_VALKNOWN;
    fb.name = getAsciz(in);
    fb.signature = getAsciz(in);
    // The pass over the pool reaches only texts that a Class or NameAndType entry uses, and a
    // member's signature need not be one. Translating twice does no harm, because a new prefix
    // matches none of the old ones.
    if (hasOldPackageNames(in.cb)) fb.signature = munged(in.cb, fb.signature, MungeSignature);
}

bool isConstantFor(const fieldblock& fb, unsigned index) {
    // Boolean, byte, char, short and int all take an Integer constant through the default. An
    // array reaches the same case as a class but never equals the String signature, so a constant
    // for it is refused.
    switch (fb.signature[0]) {
        case SIGNATURE_LONG: return isEntry(fb.clazz, index, CONSTANT_Long);
        case SIGNATURE_DOUBLE: return isEntry(fb.clazz, index, CONSTANT_Double);
        case SIGNATURE_FLOAT: return isEntry(fb.clazz, index, CONSTANT_Float);
        case SIGNATURE_ARRAY:
        case SIGNATURE_CLASS:
            return std::string_view(fb.signature) == "Ljava/lang/String;" && isEntry(fb.clazz, index, CONSTANT_String);
        default: return isEntry(fb.clazz, index, CONSTANT_Integer);
    }
}

// A String stays null until the class is resolved, since making one runs Java code.
void setStaticValue(fieldblock& fb) {
    // Allocated with or without a constant, so that a wide static starts as zero when the file
    // gives it no value.
    if (isWide(&fb)) fb.u.static_address = allocate<stack_item>(fb.clazz, 2);
    if (!(fb.access & ACC_VALKNOWN)) return;

    // The index comes straight from the file, so it must pass before the cell is read.
    require(isConstantFor(fb, fb.constant_index), kBadIndex);
    const cp_item_type* constant = &fb.clazz->constantpool[fb.constant_index];
    if (isWide(&fb))
        storeWide(fb.u.static_address, loadWide<int64_t>(constant));
    else if (!isReference(&fb))
        fb.u.static_value.i = constant->i;
}

void readField(CICcontext& in, fieldblock& fb) {
    readMember(in, fb);
    const bool isStatic = fb.access & ACC_STATIC;
    readAttributes(in, [&](std::string_view name, uint32_t length) {
        // On an instance field the attribute is skipped like an unknown one.
        if (!isStatic || name != "ConstantValue") return false;
        require(length == 2, kBadAttributeSize);
        fb.constant_index = get2bytes(in);
        fb.access |= ACC_VALKNOWN;
        return true;
    });
    // Runs after all the attributes, so if ConstantValue is repeated, the last index counts.
    if (isStatic) setStaticValue(fb);
}

// ---- Methods ----

void readHandler(CICcontext& in, CatchFrame& handler) {
    // Initializers in braces are evaluated from left to right, so the four reads follow the file.
    // Function arguments would not guarantee that order.
    handler = {get2bytes(in), get2bytes(in), get2bytes(in), get2bytes(in)};
}

void readLine(CICcontext& in, lineno& line) { line = {get2bytes(in), get2bytes(in)}; }

void readVariable(CICcontext& in, localvar& variable) {
    variable = {get2bytes(in), get2bytes(in), get2bytes(in), get2bytes(in), get2bytes(in)};
}

bool readCodeAttribute(CICcontext& in, methodblock& mb, std::string_view name, uint32_t length) {
    const uint8_t* start = in.ptr;
    if (name == "LineNumberTable") {
        // A repeated table replaces the earlier one, whose memory stays with the record until
        // FreeClass.
        readArray(in, mb.line_number_table, mb.line_number_table_length, readLine);
        requireLength(in, start, length, "Line number table was wrong length?");
        return true;
    }
    if (name == "LocalVariableTable") {
        readArray(in, mb.localvar_table, mb.localvar_table_length, readVariable);
        requireLength(in, start, length, "Local variables table was wrong length?");
        return true;
    }
    return false;
}

void readCode(CICcontext& in, methodblock& mb, uint32_t length) {
    const uint8_t* start = in.ptr;
    mb.maxstack = get1byte(in);
    mb.nlocals = get1byte(in);
    readArray(in, mb.code, mb.code_length, [](CICcontext& in, uint8_t& byte) { byte = get1byte(in); });
    readArray(in, mb.exception_table, mb.exception_table_length, readHandler);
    readAttributes(in, [&](std::string_view name, uint32_t size) { return readCodeAttribute(in, mb, name, size); });
    // The stated length must agree with the counts inside. Five bytes of code with no handlers and
    // no attributes make 1 + 1 + 2 + 5 + 2 + 2 = 13.
    requireLength(in, start, length, "Code segment was wrong length");
}

void readMethod(CICcontext& in, methodblock& mb) {
    readMember(in, mb.fb);
    // A static initialiser is called without a receiver, whatever the file says.
    if (std::string_view(mb.fb.name) == "<clinit>") mb.fb.access |= ACC_STATIC;
    // The receiver takes one word, so the forced static flag above must come first. An instance
    // method with 254 words of arguments gives 255 and passes; with 255 it gives 256, which the
    // cast below would cut to 0, and is rejected.
    const int words = Signature2ArgsSize(mb.fb.signature) + (mb.fb.access & ACC_STATIC ? 0 : 1);
    require(std::strchr(mb.fb.signature, SIGNATURE_ENDFUNC) && words <= UINT8_MAX, "Illegal method signature");
    mb.args_size = static_cast<uint8_t>(words);

    readAttributes(in, [&](std::string_view name, uint32_t length) {
        if (name != "Code") return false;
        readCode(in, mb, length);
        return true;
    });
    // A native method keeps its stub where others keep their code: bytes from the file must not pass for one.
    if (mb.fb.access & ACC_NATIVE) mb = {.fb = mb.fb, .args_size = mb.args_size};
}

// ---- The class ----

void readHeader(CICcontext& in) {
    require(get4bytes(in) == kMagic, "Bad magic number");
    in.cb->minor_version = get2bytes(in);
    in.cb->major_version = get2bytes(in);
    require(in.cb->major_version == kMajorVersion, "Bad major version number");
}

void readInterface(CICcontext& in, int16_t& index) {
    // The record keeps the index as a signed number. One above 32,767 turns negative, as 40,000
    // becomes -25,536, and then counts as a huge unsigned index in isEntry, which refuses it.
    index = static_cast<int16_t>(get2bytes(in));
    const bool isClass = isEntry(in.cb, index, CONSTANT_Class);
    require(isClass && GetClassConstantClassName(in.cb->constantpool, index), kBadIndex);
}

void readIdentity(CICcontext& in) {
    ClassClass* cb = in.cb;
    cb->access = get2bytes(in);

    const uint16_t self = get2bytes(in);
    cb->name = getAscizFromClass(cb, self);
    // The entry now leads to the record itself, so its type must change too: the cell no longer
    // holds the index of a name.
    cb->constantpool[self].clazz = cb;
    CONSTANT_POOL_TYPE_TABLE_SET_RESOLVED(cb->constantpool[0].types, self);
    // Those who meet such a name expect the pool of an array class.
    require(!isArrayClass(cb), "Illegal class name");

    // Zero means that there is no super class, and super_name is left as it was.
    if (const uint16_t super = get2bytes(in)) cb->super_name = getAscizFromClass(cb, super);
    readArray(in, cb->implements, cb->implements_count, readInterface);
}

void readClass(CICcontext& in) {
    ClassClass* cb = in.cb;
    readHeader(in);
    readConstantPool(in);
    readIdentity(in);
    readArray(in, cb->fields, cb->fields_count, readField);
    readArray(in, cb->methods, cb->methods_count, readMethod);
    readAttributes(in, [&](std::string_view name, uint32_t length) {
        if (name != "SourceFile") return false;
        require(length == 2, kBadAttributeSize);
        cb->source_name = getAsciz(in);
        return true;
    });
}

}  // namespace

bool createInternalClass(const uint8_t* ptr, const uint8_t* end_ptr, ClassClass* cb, const char** detail) {
    // The pool is read twice, and the bytes may lie in an array that another thread can change.
    const std::vector<uint8_t> image(ptr, end_ptr);
    // The image goes away on return. What the record keeps, texts and code included, has been
    // copied into its own memory.
    CICcontext in{image.data(), image.data() + image.size(), cb};
    try {
        readClass(in);
        return true;
    } catch (const Rejection& rejection) {
        // The record stays partly filled, and the caller still owns it along with the blocks that
        // hang on it.
        if (detail) *detail = rejection.reason;
        return false;
    }
}
