// What each instruction demands of the stack and the registers, and what it leaves there. The opcode table lists what
// an instruction pops and pushes; the instructions whose lists say less than that are dealt with here one by one.
#include <algorithm>
#include <array>
#include <cctype>

#include "verifier/check_code.h"
#include "verifier/pool.h"
#include "verifier/trace.h"

namespace verifier {
namespace {

// A number by its symbol in the opcode table; B, C and S only in arrays.
struct Primitive {
    // popListed() and symbolsOf() hand such symbols to primitive(), which turns them into the
    // types below.
    std::string_view symbol;
    Type value;  // on the stack
    // The item of an array of this primitive at depth 1. A byte array is Type{Item::kByte, 1},
    // while a byte on the stack is a plain kInt.
    Item element;
    const char* valueName;
    const char* elementsName;
};

constexpr Primitive kPrimitives[] = {
    {"I", kInt, Item::kInt, "integer", "ints"},     {"L", kLong, Item::kLong, "long", "longs"},
    {"F", kFloat, Item::kFloat, "float", "floats"}, {"D", kDouble, Item::kDouble, "double", "doubles"},
    {"B", kInt, Item::kByte, "integer", "bytes"},   {"C", kInt, Item::kChar, "integer", "chars"},
    {"S", kInt, Item::kShort, "integer", "shorts"},
};

// The search result is dereferenced without a test, so the symbol must be one of the table's.
// Reference symbols, "*" and digits have to be dealt with before this is called.
const Primitive& primitive(std::string_view symbol) {
    return *std::ranges::find(kPrimitives, symbol, &Primitive::symbol);
}

// Gives pop() the symbol for a declared type. All references become "A"; whether the class fits is
// left to requireAssignable() afterwards. Other types must be in kPrimitives, so void may not be
// passed.
std::string_view symbolOf(Type type) {
    return type.isReference() ? "A" : std::ranges::find(kPrimitives, type, &Primitive::value)->symbol;
}

// The symbols of a list of the opcode table, in its order.
std::vector<std::string_view> symbolsOf(std::string_view list) {
    std::vector<std::string_view> symbols;
    // The step is the length of the symbol just added. In "[I]I" the first symbol runs from 0 to
    // the bracket at 2, three characters, so the next one starts at 3 and is "I".
    for (size_t at = 0; at < list.size(); at += symbols.back().size()) {
        symbols.push_back(list.substr(at, list[at] == '[' ? list.find(']', at) + 1 - at : 1));
    }
    return symbols;
}

// The places of a shuffle are the digits 1 to 4. A larger digit in the opcode table needs a larger
// value here, as place() indexes without a check.
constexpr size_t kMaxShuffled = 4;

// The cast keeps a negative char away from isdigit, for which that would be undefined.
bool isShuffle(std::string_view list) { return !list.empty() && std::isdigit(static_cast<unsigned char>(list[0])); }

constexpr const char* kEmptyStack = "Unable to pop operand off an empty stack";
constexpr const char* kBadObjectArgument = "Incompatible object argument for function call";
constexpr const char* kBadFieldOwner = "Incompatible type for getting or setting field";
constexpr const char* kUninitializedUse = "Use of uninitialized object";
// A string_view, so that comparing it with a name compares the characters and not the pointers.
constexpr std::string_view kConstructor = "<init>";

// The two parts are joined only on failure: "array of " and "ints" give "Expecting to find array
// of ints on stack".
void expect(bool found, std::string_view what, std::string_view more = "") {
    if (!found) throw Fault{"Expecting to find " + std::string(what) + std::string(more) + " on stack"};
}

// Carries out one instruction on the types in a State. It changes the state in place as it goes,
// so a Fault thrown midway leaves it with some words already popped.
class Step {
  public:
    Step(const Method& method, const DecodedInstruction& instruction, State& state)
        : method_(method), types_(method.types), instruction_(instruction), state_(state), stack_(state.stack) {}

    void apply() {
        const int opcode = instruction_.opcode;
        // These range tests rely on the opcodes of a family being numbered without gaps, from the
        // first name to the last.
        if (opcode >= opc_iload && opcode <= opc_aload) return load();
        if (opcode >= opc_istore && opcode <= opc_astore) return store();
        if (opcode >= opc_ireturn && opcode <= opc_return) return leave();
        if (opcode >= opc_getstatic && opcode <= opc_putfield) return accessField();
        if (opcode >= opc_invokevirtual && opcode <= opc_invokeinterface) return invoke();
        switch (opcode) {
            case opc_aconst_null: return push(kNull);
            case opc_new: return makeObject();
            case opc_ldc1:
            case opc_ldc2:
            case opc_ldc2w: return push(constantType());
            // The list's deepest entry is the array and the index lies above it, so [0] is the
            // array.
            case opc_aaload: return push(popListed()[0].element());
            case opc_aastore: return storeElement();
            // The register keeps its type, so there is nothing to write back. Unlike iload, this
            // refuses a return address.
            case opc_iinc: return requireRegister(readRegister() == kInt);
            // The address remembers the subroutine's start, which is the jump target, and begins
            // with no registers written. noteWritten() adds to that set as stores follow.
            case opc_jsr: return push(types_.ofReturnAddress({instruction_.operand, {}}));
            case opc_ret: return requireRegister(readRegister().is(Item::kReturnAddress));
            case opc_newfromname: requireAssignable(popListed()[0], kString, "String required"); return push(kObject);
            case opc_verifystack: return require(stack_.empty(), "opc_verifystack called when stack non-zero");
            case opc_multianewarray:
                // One int for each dimension given in the instruction: with three, three ints are
                // popped before the array type is pushed.
                for (int i = 0; i < instruction_.operand2; ++i) pop("I");
                return push(instruction_.type);
            default: return applyListed();
        }
    }

  private:
    const OpcodeInfo& info() const { return kOpcodes[instruction_.opcode]; }

    void requireAssignable(Type value, Type target, const char* complaint) {
        require(types_.is_assignable_to(value, target), complaint);
    }

    // ---- The stack ----

    void push(Type type) {
        // Void is let through here so that invoke() can push any result without asking whether
        // there is one.
        if (type != kVoid) stack_.push_back(type);
        // A long or double takes two entries, its second word on top. Code that pops must
        // therefore meet the second word first.
        if (type.isWide()) stack_.push_back(type.secondWord());
    }

    Type popWord() {
        require(!stack_.empty(), kEmptyStack);
        const Type type = stack_.back();
        stack_.pop_back();
        return type;
    }

    // Pops one value that must match a symbol of the opcode table, and gives its type. For a long
    // or double it takes both words and returns the first.
    Type pop(std::string_view symbol) {
        Type top = popWord();
        // An object whose class needs no constructor counts as initialized once it is used as a
        // reference. Its other copies on the stack and in the registers must change with it, or
        // they would still look uninitialized. The popped word is out of their reach, hence the
        // assignment to top. If settled() gives the same word back, a constructor is still due and
        // the next line refuses it.
        if (top.isUninitialized() && (symbol == "A" || symbol == "O" || symbol == "a")) {
            top = initializeCopies(top, settled(method_, top));
            require(!top.isUninitialized(), kUninitializedUse);
        }
        switch (symbol.front()) {
            case 'A': expect(top.isReference(), "object/array"); return top;
            case 'O': expect(top.is(Item::kObject), "object"); return top;
            case 'a': expect(top.isReference() || top == kInt, "object, array, or int"); return top;
            // Only the character after the bracket is passed on: "[I]" asks for an array of "I".
            case '[': expectArray(top, symbol.substr(1, 1)); return top;
        }
        const Primitive& wanted = primitive(symbol);
        const Type value = wanted.value;
        // The && keeps the order: the second word must be on top before the first is popped and
        // compared. If the top is something else, no further word is taken.
        expect(value.isWide() ? top == value.secondWord() && popWord() == value : top == value, wanted.valueName);
        // Not top, which for a long or double is the second word.
        return value;
    }

    static void expectArray(Type array, std::string_view element) {
        // A covers every array whose elements are references, so arrays of arrays pass too.
        if (element == "A")
            return expect(array.isArray() && array.element().isReference(), "array of objects or arrays");
        if (element == "?") return expect(array.isArray(), "array");
        const Primitive& wanted = primitive(element);
        // Equality includes the depth, so an array of int arrays is no array of ints.
        expect(array == Type{wanted.element, 1}, "array of ", wanted.elementsName);
    }

    // What the instruction's list in the opcode table pops, the deepest first.
    std::vector<Type> popListed() {
        const std::vector<std::string_view> symbols = symbolsOf(info().popped);
        std::vector<Type> values(symbols.size());
        // The last symbol is the top of the stack, so popping runs backwards while values keeps
        // the table's order. For aastore that makes [0] the array, [1] the index and [2] the
        // value.
        for (size_t i = symbols.size(); i-- > 0;) values[i] = pop(symbols[i]);
        return values;
    }

    void pushListed() {
        for (std::string_view symbol : symbolsOf(info().pushed)) {
            // A "*" stands for the type decoded with the instruction. Any other symbol here must
            // be a primitive's.
            push(symbol == "*" ? instruction_.type : primitive(symbol).value);
        }
    }

    void applyListed() {
        // This has to come first, because pop() has no meaning for digits.
        if (isShuffle(info().popped)) return shuffle();
        popListed();
        pushListed();
    }

    // Takes words into numbered places, and pushes them back in another order. The two words of a long or double go
    // only into places that a + joins.
    void shuffle() {
        const std::string_view popped = info().popped;
        std::array<Type, kMaxShuffled> places;
        const auto place = [&places](char digit) -> Type& { return places[digit - '1']; };
        for (size_t i = popped.size(); i-- > 0;) {
            if (popped[i] == '+') continue;
            // True for the upper word of a joined pair. With a list of "1+2", place 2 may receive
            // the second word of a long, and place 1 then receives its first.
            const bool joined = i > 0 && popped[i - 1] == '+';
            place(popped[i]) = popWord();
            // A second word in a place that isn't joined means that its first word would stay
            // behind. With "12", a long on top fails at place 2; with "1+2", an int lying above a
            // long fails at place 1.
            require(joined || !place(popped[i]).isSecondWord(), "Attempt to split long or double on the stack");
        }
        // The places hold single words, so they go straight onto the stack. push() would add
        // another second word after the first word of a long.
        for (char digit : info().pushed) stack_.push_back(place(digit));
    }

    // ---- Registers ----

    std::string registerNumber(int distance = 0) const { return std::to_string(instruction_.operand + distance); }

    Type readRegister() const {
        // The list of registers only reaches as far as they have been written, so a number beyond
        // its end is a register without a value.
        if (instruction_.operand < std::ssize(state_.registers)) return state_.registers[instruction_.operand];
        throw Fault{"Accessing value from uninitialized register " + registerNumber()};
    }

    void requireRegister(bool fits) const {
        if (!fits) throw Fault{"Register " + registerNumber() + " contains wrong type"};
    }

    // Both halves are compared, since either may have been overwritten alone. After a long in 2
    // and 3 and then an int in 3, loading a long from 2 fails on the second word.
    void requireRegisterPair(Type wide) const {
        const auto pair = [this] { return registerNumber() + '/' + registerNumber(1); };
        if (instruction_.operand + 1 >= std::ssize(state_.registers)) {
            throw Fault{"Accessing value from uninitialized register pair " + pair()};
        }
        const Type* words = &state_.registers[instruction_.operand];
        if (words[0] != wide || words[1] != wide.secondWord())
            throw Fault{"Register pair " + pair() + " contains wrong type"};
    }

    // A return address loaded as an int is just a number from then on: it can never be returned to.
    void load() {
        if (instruction_.opcode == opc_aload) {
            const Type type = readRegister();
            // Uninitialized objects may be moved about before their <init> is called. The exact
            // type is pushed, so the copy can still be recognised by initializeCopies().
            requireRegister(type.isReference() || type.is(Item::kReturnAddress) || type.isUninitialized());
            return push(type);
        }
        const Type wanted = primitive(info().pushed).value;
        if (wanted.isWide()) {
            requireRegisterPair(wanted);
        } else {
            requireRegister(readRegister() == wanted || (wanted == kInt && readRegister().is(Item::kReturnAddress)));
        }
        push(wanted);
    }

    void store() {
        const bool takesAddress = instruction_.opcode == opc_istore || instruction_.opcode == opc_astore;
        // The emptiness test guards back(). On an empty stack both flags are false, and pop()
        // below reports the fault.
        const bool isAddress = !stack_.empty() && stack_.back().is(Item::kReturnAddress);
        const bool isUninitialized = !stack_.empty() && stack_.back().isUninitialized();
        // These words skip pop(), which would refuse a return address, and would settle or refuse
        // an uninitialized object.
        const bool takesAsItIs = takesAddress && (isAddress || (instruction_.opcode == opc_astore && isUninitialized));
        const Type type = takesAsItIs ? popWord() : pop(info().popped);

        // A long stored in register 2 has first 2 and last 3, so at least four registers must
        // exist. For a value of one word, first and last are the same.
        const size_t first = instruction_.operand, last = first + type.isWide();
        if (last >= state_.registers.size()) state_.registers.resize(last + 1);
        // The second word is written before the first. For a value of one word both go to the same
        // register, and the later write must be the value itself.
        state_.registers[last] = type.secondWord();
        state_.registers[first] = type;
        const RegisterSet written = RegisterSet().set(first).set(last);
        // Every return address still held, including one just stored, has to record the registers
        // changed since its jsr.
        noteWritten(types_, state_.registers, written);
        noteWritten(types_, stack_, written);
    }

    // ---- Arrays of references ----

    // The interpreter checks the value's class.
    void storeElement() {
        const std::vector<Type> values = popListed();
        const Type element = values[0].element(), value = values[2];
        // Between two plain objects nothing is refused here. Once either side is an array, the
        // types must fit.
        if (!value.isArray() && !element.isArray()) return;
        requireAssignable(value, element, "Incompatible types for storing into array of arrays or objects");
    }

    // ---- Constants, fields and methods ----

    Type constantType() const {
        switch (constantTag(method_.mb.fb.clazz->constantpool, instruction_.operand)) {
            case CONSTANT_Integer: return kInt;
            case CONSTANT_Float: return kFloat;
            case CONSTANT_Long: return kLong;
            case CONSTANT_Double: return kDouble;
            // Every other tag counts as a string, so the operand must already be known to name a
            // constant that can be loaded.
            default: return kString;
        }
    }

    MemberReference member() const { return memberReference(method_.mb.fb.clazz, instruction_.operand); }

    void accessField() {
        const MemberReference field = member();
        const Type type = types_.ofField(field.signature);
        const bool isPut = instruction_.opcode == opc_putfield || instruction_.opcode == opc_putstatic;
        const bool hasOwner = instruction_.opcode == opc_putfield || instruction_.opcode == opc_getfield;
        traceMember(field);
        // The value lies above the owner, so it is popped first. For a get, the field's own type
        // stands in and passes the check below.
        const Type value = isPut ? pop(symbolOf(type)) : type;
        if (hasOwner) requireAssignable(pop("A"), types_.ofClass(field.className), kBadFieldOwner);
        requireAssignable(value, type, "Incompatible value for setting field");
        if (!isPut) push(type);
    }

    void invoke() {
        const MemberReference callee = member();
        const MethodType type = types_.ofMethod(callee.signature);
        const bool constructs = callee.name == kConstructor;
        require(!constructs || instruction_.opcode == opc_invokenonvirtual, "Illegal call to <init>");
        traceMember(callee);
        // The height before anything is popped, for the count that invokeinterface carries.
        const size_t height = stack_.size();
        std::vector<Type> values(type.arguments.size());
        // The last argument is on top, so they are popped from right to left, each as one value
        // even if it has two words.
        for (size_t i = values.size(); i-- > 0;) values[i] = pop(symbolOf(type.arguments[i]));
        if (constructs) {
            // construct() pops the object itself, because pop("A") would refuse one that is still
            // uninitialized.
            construct(types_.ofClass(callee.className));
        } else if (instruction_.opcode != opc_invokestatic) {
            requireAssignable(pop("A"), types_.ofClass(callee.className), kBadObjectArgument);
        }
        for (size_t i = 0; i < values.size(); ++i) {
            requireAssignable(values[i], type.arguments[i], "Incompatible argument to function");
        }
        if (instruction_.opcode == opc_invokeinterface) {
            // The count is in words and includes the object: an object and a long make 3. It must
            // be compared before the result is pushed, which changes the height.
            require(stack_.size() + instruction_.operand2 == height, "Wrong argument count for opc_invokeinterface");
        }
        traceMember(callee);
        push(type.result);
    }

    void leave() {
        // A plain return pops nothing and is checked as kVoid against the declared result, in the
        // same way as the others.
        const Type value = info().popped.empty() ? kVoid : pop(info().popped);
        requireAssignable(value, method_.type.result, "Wrong return type in function");
        // construct() sets this flag for this. The test doesn't ask what kind of method it is, so
        // wherever no such call is due the flag must be set from the start.
        require(state_.constructed, "Constructor returns before calling <init> on this");
    }

    // ---- Constructors ----

    void makeObject() { push(uninitializedBy(static_cast<int>(&instruction_ - method_.instructions.data()))); }

    // Calls the owner's <init> on the object below the arguments. Every copy of that object is initialized from then
    // on. An object that is initialized already may still get Object's, which does nothing; and a constructor whose
    // class needs no other may call one of its own class on it, which is its own code.
    void construct(Type owner) {
        const Type object = popWord();
        if (!object.isUninitialized()) {
            const bool delegates =
                method_.isConstructor && !method_.thisStartsUninitialized && owner == types_.currentClass();
            require(owner == kObject || delegates, "Call to <init> on an initialized object");
            expect(object.isReference(), "object/array");
            // Nothing is replaced on this path, as the object's copies already have their final
            // type.
            return requireAssignable(object, owner, kBadObjectArgument);
        }
        const bool isThis = object == kUninitializedThis;
        // An uninitialized object carries the number of the instruction that made it, plus one:
        // extra 5 means instruction 4, whose type is the class. This has no such instruction and
        // must be told apart first.
        const Type made = isThis ? kUninitializedThis : method_.instructions[object.extra - 1].type;
        require(types_.isConstructorFor(made, owner), "Call to wrong <init>");
        initializeCopies(object, isThis ? types_.currentClass() : made);
        // Once set, the flag stays set; a later <init> on another object must not clear it.
        state_.constructed |= isThis;
    }

    // Compares whole types, so objects made by other instructions are left alone. The result is
    // handed back for a caller that has already popped its own copy.
    Type initializeCopies(Type object, Type initialized) {
        for (std::vector<Type>* words : {&stack_, &state_.registers}) std::ranges::replace(*words, object, initialized);
        return initialized;
    }

    const Method& method_;
    Types& types_;
    const DecodedInstruction& instruction_;
    State& state_;
    std::vector<Type>& stack_;
};

}  // namespace

// The instruction must be an element of method.instructions, not a copy, because makeObject()
// finds its number by subtracting pointers.
void applyInstruction(const Method& method, const DecodedInstruction& instruction, State& state) {
    Step(method, instruction, state).apply();
}

// Turns an object fresh from new into an ordinary one if its class needs no constructor. This is
// left as it is, having no instruction to look up.
Type settled(const Method& method, Type word) {
    if (!word.isUninitialized() || word == kUninitializedThis) return word;
    const Type made = method.instructions[word.extra - 1].type;
    return method.types.needsConstructor(made) ? word : made;
}

void settle(const Method& method, std::span<Type> words) {
    for (Type& word : words) word = settled(method, word);
}

// Widens the set of written registers in each return address and keeps its subroutine: an address
// with {1} becomes one with {1, 4} after a store to 4. Other words are untouched.
void noteWritten(Types& types, std::span<Type> words, const RegisterSet& registers) {
    for (Type& word : words) {
        if (!word.is(Item::kReturnAddress)) continue;
        const ReturnAddress& address = types.returnAddress(word);
        word = types.ofReturnAddress({address.subroutine, address.written | registers});
    }
}

}  // namespace verifier
