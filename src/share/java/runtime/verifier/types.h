// The types that the bytecode verifier gives to words, and how they merge.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "oobj.h"

namespace verifier {

// The trace shows these numbers, as part of a type word.
enum class Item : uint8_t {
    kBogus = 0,  // may not be used
    kVoid = 1,
    kInt = 2,
    kFloat = 3,
    kDouble = 4,
    kDoubleSecond = 5,
    kLong = 6,
    kLongSecond = 7,
    kUninitialized = 8,  // an object whose constructor has not yet been called on it
    kObject = 9,
    kReturnAddress = 10,
    kByte = 11,  // these three only as elements of arrays
    kShort = 12,
    kChar = 13,
};

struct Type {
    Item item = Item::kBogus;  // of an array, that of its innermost elements
    uint16_t depth = 0;        // dimensions
    // An object's class or a return address's record, as numbered by Types; for an uninitialized object, one more
    // than the number of the instruction that made it, or 0 for the object that the running constructor initializes.
    uint32_t extra = 0;

    bool operator==(const Type&) const = default;

    bool is(Item plain) const { return item == plain && depth == 0; }
    bool isArray() const { return depth > 0; }
    bool isReference() const { return isArray() || item == Item::kObject; }
    bool isWide() const { return is(Item::kLong) || is(Item::kDouble); }
    bool isSecondWord() const { return is(Item::kLongSecond) || is(Item::kDoubleSecond); }
    bool isUninitialized() const { return is(Item::kUninitialized); }

    Type secondWord() const { return {item == Item::kLong ? Item::kLongSecond : Item::kDoubleSecond}; }
    Type array() const { return {item, static_cast<uint16_t>(depth + 1), extra}; }
    Type element() const { return {item, static_cast<uint16_t>(depth - 1), extra}; }
    int word() const { return static_cast<int>(extra << 16 | depth << 5 | static_cast<int>(item)); }
};

constexpr Type kBogus{};
constexpr Type kVoid{Item::kVoid};
constexpr Type kInt{Item::kInt};
constexpr Type kFloat{Item::kFloat};
constexpr Type kLong{Item::kLong};
constexpr Type kDouble{Item::kDouble};
constexpr Type kNull{Item::kObject, 0, 0};
constexpr Type kObject{Item::kObject, 0, 1};
constexpr Type kString{Item::kObject, 0, 2};
constexpr Type kUninitializedThis{Item::kUninitialized, 0, 0};

// The object that a new instruction makes, until a constructor has been called on it.
constexpr Type uninitializedBy(int instruction) {
    return {Item::kUninitialized, 0, static_cast<uint32_t>(instruction + 1)};
}

using RegisterSet = std::bitset<UINT8_MAX + 1>;

// What a return address stands for. A register that has not been written since the jsr still has the type that it
// had there, which may say more than its type inside a subroutine with several callers.
struct ReturnAddress {
    int subroutine;  // its first instruction
    RegisterSet written;

    bool operator==(const ReturnAddress&) const = default;
};

struct MethodType {
    std::vector<Type> arguments;
    Type result;
};

// The types of one class's code. Every name and signature given here is legal.
class Types {
  public:
    explicit Types(ClassClass* cb);

    void beginMethod(const methodblock& mb);  // for reports; forgets the return addresses

    Type currentClass() const { return currentClass_; }
    Type ofClass(const char* name);  // which may be an array's
    Type ofField(const char* signature) { return readType(signature); }
    MethodType ofMethod(const char* signature);
    const std::string& className(Type type) const { return classes_[type.extra - 1].name; }

    Type ofReturnAddress(const ReturnAddress& address);
    const ReturnAddress& returnAddress(Type type) const { return addresses_[type.extra]; }

    bool is_assignable_to(Type value, Type target) { return merge_fullinfo_types(value, target, true) == target; }

    // Whether an object of this class must have a constructor called on it before it may be used: always, unless the
    // only constructor at or above the class is java/lang/Object's, which does nothing. kUninitializedThis stands for
    // the object of a constructor of this class, which needs one above the class. A class that cannot be found needs
    // one.
    bool needsConstructor(Type made);
    // Whether the owner's <init> is one to call on such an object: the class's own, or the nearest ancestor's when it
    // declares none. For kUninitializedThis, this class's own, or the one that an object of its superclass would get.
    bool isConstructorFor(Type made, Type owner);

    // The type of a word that may hold either; the recorded one whenever that will do.
    Type merge(Type incoming, Type recorded);

  private:
    struct NamedClass {
        std::string name;
        ClassClass* record = nullptr;
        bool missing = false;
    };

    struct HashReturnAddress {
        size_t operator()(const ReturnAddress& address) const {
            return std::hash<RegisterSet>()(address.written) + address.subroutine;
        }
    };

    Type intern(std::string_view name);
    Type readType(const char*& signature);
    ClassClass* find(Type type);

    Type merge_fullinfo_types(Type value, Type target, bool for_assignment);
    Type mergeArrays(Type value, Type target, bool for_assignment);
    Type mergeClasses(Type value, Type target, bool for_assignment);
    Type commonSuperclass(ClassClass* first, const ClassClass* second);

    ClassClass* cb_;
    const methodblock* mb_ = nullptr;
    Type currentClass_;
    std::vector<NamedClass> classes_;  // numbered from 1
    std::unordered_map<std::string, uint32_t> classNumbers_;
    std::vector<ReturnAddress> addresses_;
    std::unordered_map<ReturnAddress, uint32_t, HashReturnAddress> addressNumbers_;
};

}  // namespace verifier
