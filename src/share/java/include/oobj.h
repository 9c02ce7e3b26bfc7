// Objects and classes as they lie in memory: handles, arrays, words, and the records of a loaded class.
//
// Whatever a word may point at lies in the low region: class records, their field and method arrays, method
// tables, constant pools with their type bytes and texts, code, and the cells of two-word statics.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "export.h"
#include "koda/ptr32.h"

using unicode = uint16_t;

struct ClassClass;
struct fieldblock;
struct methodblock;
struct methodtable;
struct execenv;
using ExecEnv = execenv;

// ---- Handles ----

// A reference is the address of a handle. Handles never move; bodies do.
struct Hjava_lang_Object {
    Ptr32<void> obj;   // the body; null in a free slot
    uint32_t methods;  // an object's method table, or an array's length << 5 | element type
};
using Handle = Hjava_lang_Object;
static_assert(sizeof(Handle) == 8);

template <class Body>
struct HandleOf : Handle {};

template <class Body>
Body* unhand(const HandleOf<Body>* handle) {
    return handle->obj.template as<Body>();
}

#define SPELLING(text) #text
#define EXPANDED_SPELLING(text) SPELLING(text)

// Declares H<name>, the handle of the instance layout Class<name>. It refuses a layout that hdrgen wrote for a 32-bit
// compiler, which it knows by an include guard that is defined as nothing.
#define HandleTo(name)                                                                                           \
    static_assert(sizeof(EXPANDED_SPELLING(_Included_##name)) > 1,                                               \
                  "the header of " #name " does not match its objects on this host: make it with hdrgen -lp64"); \
    struct H##name : HandleOf<Class##name> {}

// The body of a Class object is the class record itself.
struct Hjava_lang_Class : HandleOf<ClassClass> {};

// ---- Arrays ----

enum ArrayType : int {
    T_NORMAL_OBJECT = 0,  // no array
    T_ARRAY = 1,
    T_CLASS = 2,  // the word after the last element holds the element class
    T_BOOLEAN = 4,
    T_CHAR = 5,
    T_FLOAT = 6,
    T_DOUBLE = 7,
    T_BYTE = 8,
    T_SHORT = 9,
    T_INT = 10,
    T_LONG = 11,
};

constexpr int kArrayTypeBits = 5;

// unhand gives the address of element 0.
struct HArrayOfByte : HandleOf<int8_t> {};
struct HArrayOfChar : HandleOf<unicode> {};
struct HArrayOfShort : HandleOf<int16_t> {};
struct HArrayOfInt : HandleOf<int32_t> {};
struct HArrayOfLong : HandleOf<int64_t> {};
struct HArrayOfFloat : HandleOf<float> {};
struct HArrayOfDouble : HandleOf<double> {};
struct HArrayOfObject : HandleOf<Ptr32<Handle>> {};
struct HArrayOfArray : HArrayOfObject {};
struct HArrayOfString : HArrayOfObject {};

inline int obj_flags(const Handle* handle) { return handle->methods & ((1 << kArrayTypeBits) - 1); }
inline bool isArray(const Handle* handle) { return obj_flags(handle) != T_NORMAL_OBJECT; }
inline int32_t obj_length(const Handle* array) { return static_cast<int32_t>(array->methods >> kArrayTypeBits); }

template <class Element>
std::span<Element> elementsOf(const HandleOf<Element>* array) {
    return {unhand(array), static_cast<size_t>(obj_length(array))};
}

// The trailing word of an array of references. It may be null.
inline Ptr32<ClassClass>& elementClassOf(const Handle* array) {
    return array->obj.as<Ptr32<ClassClass>>()[obj_length(array)];
}

// ---- Words ----

// One word of an operand stack, of the locals, or of an instance.
union stack_item {
    int32_t i;
    float f;
    Ptr32<Handle> h;
    Ptr32<void> p;
    Ptr32<uint8_t> addr;  // a return address
};
static_assert(sizeof(stack_item) == 4);

// A long or a double takes two words, low word first, and is only 4-aligned.
template <class T>
T loadWide(const void* words) {
    static_assert(sizeof(T) == 8);
    T value;
    std::memcpy(&value, words, sizeof value);
    return value;
}

template <class T>
void storeWide(void* words, T value) {
    static_assert(sizeof(T) == 8);
    std::memcpy(words, &value, sizeof value);
}

// Fields, statics and array elements, on which the program's threads may race. A value of up to one word is read and
// written whole and once, as an atomic; a long or a double as two such words, so that a reader may see the halves of
// two writes, as the language allows.
//
// A word may hold a reference, and storing one publishes the object: a thread that loads the reference also sees all
// that the storing thread wrote before it, the object's handle and body among them, and so never a half-made object.
// So a word is stored with release and loaded with acquire, which on x86-64 are the plain moves. A narrower value,
// or half of a wide one, holds no reference and is relaxed.
template <class T>
constexpr int kSharedLoadOrder = sizeof(T) == sizeof(stack_item) ? __ATOMIC_ACQUIRE : __ATOMIC_RELAXED;
template <class T>
constexpr int kSharedStoreOrder = sizeof(T) == sizeof(stack_item) ? __ATOMIC_RELEASE : __ATOMIC_RELAXED;

template <class T, int order = kSharedLoadOrder<T>>
[[gnu::always_inline]] inline T loadShared(const void* place) {
    if constexpr (sizeof(T) == 8) {
        const auto* words = static_cast<const uint32_t*>(place);
        const uint32_t halves[] = {loadShared<uint32_t, __ATOMIC_RELAXED>(words),
                                   loadShared<uint32_t, __ATOMIC_RELAXED>(words + 1)};
        return loadWide<T>(halves);
    } else {
        T value;
        __atomic_load(static_cast<const T*>(place), &value, order);
        return value;
    }
}

template <class T, int order = kSharedStoreOrder<T>>
[[gnu::always_inline]] inline void storeShared(void* place, T value) {
    if constexpr (sizeof(T) == 8) {
        uint32_t halves[2];
        storeWide(halves, value);
        auto* words = static_cast<uint32_t*>(place);
        storeShared<uint32_t, __ATOMIC_RELAXED>(words, halves[0]);
        storeShared<uint32_t, __ATOMIC_RELAXED>(words + 1, halves[1]);
    } else {
        __atomic_store(static_cast<T*>(place), &value, order);
    }
}

// ---- Constant pools ----

enum ConstantTag : uint8_t {
    CONSTANT_Utf8 = 1,
    CONSTANT_Integer = 3,
    CONSTANT_Float = 4,
    CONSTANT_Long = 5,
    CONSTANT_Double = 6,
    CONSTANT_Class = 7,
    CONSTANT_String = 8,
    CONSTANT_Fieldref = 9,
    CONSTANT_Methodref = 10,
    CONSTANT_InterfaceMethodref = 11,
    CONSTANT_NameAndType = 12,
};

// In a type byte: the cell holds its final value.
constexpr uint8_t CONSTANT_POOL_ENTRY_RESOLVED = 0x80;

// A request for resolution names the tags that it accepts.
constexpr unsigned tagMask(ConstantTag tag) { return 1u << tag; }

union cp_item_type {
    int32_t i;  // a number, one index, two packed indexes, or a member identifier
    float f;
    Ptr32<void> p;
    Ptr32<const char> cp;
    Ptr32<uint8_t> types;  // cell 0: the type bytes
    Ptr32<ClassClass> clazz;
    Ptr32<Handle> str;
    Ptr32<fieldblock> fb;
    Ptr32<methodblock> mb;
};
static_assert(sizeof(cp_item_type) == 4);

// A cell is written before its type byte, so whoever sees the resolved bit also sees the value.
inline uint8_t constantType(const cp_item_type* pool, unsigned index) {
    return __atomic_load_n(&pool[0].types.get()[index], __ATOMIC_ACQUIRE);
}
inline uint8_t constantTag(const cp_item_type* pool, unsigned index) {
    return constantType(pool, index) & ~CONSTANT_POOL_ENTRY_RESOLVED;
}
inline bool isResolved(const cp_item_type* pool, unsigned index) {
    return constantType(pool, index) & CONSTANT_POOL_ENTRY_RESOLVED;
}

// The entries in the pool of an array class.
enum ArrayClassEntry : unsigned {
    kArrayDepthIndex = 1,
    kArrayTypeIndex = 2,   // of the innermost elements
    kArrayClassIndex = 3,  // their class, or the Integer 0
    kArrayClassNameIndex = 4,
    kArrayPoolSize = 5,
};

// ---- Fields and methods ----

enum Access : uint16_t {
    ACC_PUBLIC = 0x0001,
    ACC_PRIVATE = 0x0002,
    ACC_PROTECTED = 0x0004,
    ACC_STATIC = 0x0008,
    ACC_FINAL = 0x0010,
    ACC_SYNCHRONIZED = 0x0020,
    ACC_THREADSAFE = 0x0040,
    ACC_TRANSIENT = 0x0080,
    ACC_NATIVE = 0x0100,
    ACC_INTERFACE = 0x0200,
    ACC_ABSTRACT = 0x0400,
    ACC_VALKNOWN = 0x1000,  // set by the reader: a static field with a constant value
};

struct fieldblock {
    ClassClass* clazz;
    const char* signature;
    const char* name;
    uint32_t ID;  // the name's identifier << 16 | the signature's
    uint16_t access;
    union {
        uint32_t offset;                   // an instance field's bytes into the body; a method's slot
        stack_item static_value;           // a static of one word
        Ptr32<stack_item> static_address;  // a static long or double
    } u;
    uint16_t constant_index;  // with ACC_VALKNOWN: the pool entry of the value
};

inline bool isWide(const fieldblock* fb) { return fb->signature[0] == 'J' || fb->signature[0] == 'D'; }
inline bool isReference(const fieldblock* fb) { return fb->signature[0] == 'L' || fb->signature[0] == '['; }

struct CatchFrame {
    uint16_t start_pc, end_pc, handler_pc, catchType;
};

struct lineno {
    uint16_t pc, line_number;
};

struct localvar {
    uint16_t pc0, length, nameoff, sigoff, slot;
};

// Enters a method. False when an exception is pending.
using Invoker = bool (*)(Handle* object, methodblock* mb, int args_size, ExecEnv* ee);
// Takes a native method's argument words, leaves its result in their place, and returns the new stack top.
using NativeStub = stack_item* (*)(stack_item* args, ExecEnv* ee);
using CompiledEntry = int32_t (*)(methodblock* mb, void* object, ...);

struct Cell;

struct methodblock {
    fieldblock fb;
    union {
        uint8_t* code;    // 4-aligned; rewritten as it runs
        NativeStub stub;  // of a native method, once bound
    };
    CatchFrame* exception_table;
    lineno* line_number_table;
    localvar* localvar_table;
    uint16_t code_length;
    uint16_t exception_table_length;
    uint16_t line_number_table_length;
    uint16_t localvar_table_length;
    Invoker invoker;
    uint8_t args_size;  // words, with the receiver
    uint8_t maxstack;
    uint8_t nlocals;
    CompiledEntry CompiledCode;
    // The interpreter's table beside the code, made at the first call.
    Ptr32<Cell>* cell_at;     // by offset into the code
    const Cell* plain_entry;  // set when a call needs nothing but a new frame
};

// 32-aligned, so that the low five bits of an object's `methods` word are clear.
struct methodtable {
    ClassClass* classdescriptor;
    __extension__ methodblock* methods[];  // slot 0 is never used
};

// ---- Classes ----

enum ClassFlag : uint16_t {
    CCF_IsResolved = 0x0002,     // laid out, or being laid out
    CCF_IsError = 0x0004,        // cannot be resolved, ever
    CCF_IsSoftRef = 0x0008,      // java/lang/Ref or below it
    CCF_IsInitialized = 0x0010,  // has its superclass and its Class object
    CCF_IsVerified = 0x0040,
    CCF_IsListed = 0x0100,    // forEachClass visits it
    CCF_IsRunnable = 0x0200,  // only the static initialiser is left to do
    CCF_IsReady = 0x0400,     // that has ended too: any thread may use the class
    CCF_IsRejected = 0x0800,  // with CCF_IsError: it, or an ancestor, failed verification
};

// The class or its nearest ancestor that declares a constructor, once `known`. The owner is written before `known`.
struct ConstructorOwner {
    const ClassClass* owner;
    bool known;
};

// Which words of a class's instances hold references. The collector works it out when it first meets one.
struct ReferenceMap {
    uint64_t words[4];  // a bit for each word
    bool hasReferent;   // the first word is the referent of a soft reference, and has no bit
    bool known;
};

struct ClassClass {
    uint16_t major_version;
    uint16_t minor_version;
    const char* name;
    const char* super_name;
    const char* source_name;
    Hjava_lang_Class* superclass;
    Hjava_lang_Class* HandleToSelf;
    Handle* loader;  // null for a class from the class path
    methodblock* finalizer;
    cp_item_type* constantpool;
    methodblock* methods;
    fieldblock* fields;
    int16_t* implements;
    struct methodtable* methodtable;
    fieldblock** slottable;
    HArrayOfChar* classname_array;
    Handle* prototype;  // every new instance starts as a copy of it
    uint32_t thishash;
    uint32_t totalhash;
    uint16_t constantpool_count;
    uint16_t methods_count;
    uint16_t fields_count;
    uint16_t implements_count;
    uint16_t methodtable_size;
    uint16_t slottbl_size;
    uint16_t instance_size;
    uint16_t access;
    uint16_t flags;
    ClassClass* older;          // the next for forEachClass
    struct ClassBlock* blocks;  // the memory that the record owns
    struct Resolver* resolver;  // the thread that is resolving it; guarded by the class lock
    ReferenceMap references;
    mutable ConstructorOwner constructorOwner;  // a cache, kept by firstWithConstructor
};

inline std::span<methodblock> methodsOf(const ClassClass* cb) { return {cb->methods, cb->methods_count}; }
inline std::span<fieldblock> fieldsOf(const ClassClass* cb) { return {cb->fields, cb->fields_count}; }
inline ClassClass* superclassOf(const ClassClass* cb) { return cb->superclass ? unhand(cb->superclass) : nullptr; }

// Of an object that is no array.
inline methodtable* obj_methodtable(const Handle* object) { return koda::fromWord<methodtable>(object->methods); }
inline ClassClass* obj_classblock(const Handle* object) { return obj_methodtable(object)->classdescriptor; }

// ---- The instance layouts that the virtual machine itself relies on ----

struct Classjava_lang_String {
    Ptr32<HArrayOfChar> value;
    int32_t offset;
    int32_t count;
};
HandleTo(java_lang_String);
static_assert(sizeof(Classjava_lang_String) == 12);

struct sys_thread_t;
struct Hjava_lang_Thread;

struct Classjava_lang_Thread {
    Ptr32<HArrayOfChar> name;
    int32_t priority;
    Ptr32<Hjava_lang_Thread> threadQ;
    Ptr32<sys_thread_t> PrivateInfo;
    Ptr32<ExecEnv> eetop;
    int32_t single_step;
    int32_t daemon;
    int32_t stillborn;
    Ptr32<Handle> target;
};
HandleTo(java_lang_Thread);
static_assert(sizeof(Classjava_lang_Thread) == 36);
