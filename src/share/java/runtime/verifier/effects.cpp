// What each instruction demands of the stack and the registers, and what it leaves there.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "verifier/check_code.h"
#include "verifier/pool.h"
#include "verifier/trace.h"

namespace verifier {
namespace {

// The instructions that need no more than a list of what they pop, deepest first, and of what they push.
//   I F L D   a number                       A   a reference      O   an object that is no array
//   a         an int or a reference          [   an array of T    *   the instruction's own type
//   T         the letter that the instruction's name begins with
//   U         the letter that it ends with
struct Effect {
    Opcode first, last;
    std::string_view in, out;
};

constexpr Effect kEffects[] = {
    {opc_iconst_m1, opc_dconst_1, "", "T"},
    {opc_bipush, opc_sipush, "", "I"},
    {opc_iaload, opc_saload, "[I", "T"},
    {opc_iastore, opc_sastore, "[IT", ""},
    {opc_iadd, opc_dmod, "TT", "T"},
    {opc_ineg, opc_dneg, "T", "T"},
    {opc_ishl, opc_lushr, "TI", "T"},
    {opc_iand, opc_lxor, "TT", "T"},
    {opc_i2l, opc_d2f, "T", "U"},
    {opc_int2byte, opc_int2short, "I", "I"},
    {opc_lcmp, opc_dcmpg, "TT", "I"},
    {opc_ifeq, opc_ifne, "a", ""},
    {opc_iflt, opc_ifle, "I", ""},
    {opc_if_icmpeq, opc_if_icmple, "II", ""},
    {opc_if_acmpeq, opc_if_acmpne, "AA", ""},
    {opc_tableswitch, opc_lookupswitch, "I", ""},
    {opc_newarray, opc_anewarray, "I", "*"},
    {opc_athrow, opc_athrow, "O", ""},
    {opc_checkcast, opc_checkcast, "O", "*"},
    {opc_instanceof, opc_instanceof, "O", "I"},
    {opc_monitorenter, opc_monitorexit, "O", ""},
};

// By the letter that stands for them in the names of instructions.
struct Primitive {
    char letter;
    Type value;  // on the stack
    Item element;
    const char* valueName;
    const char* elementsName;
};

constexpr Primitive kPrimitives[] = {
    {'I', kInt, Item::kInt, "integer", "ints"},     {'L', kLong, Item::kLong, "long", "longs"},
    {'F', kFloat, Item::kFloat, "float", "floats"}, {'D', kDouble, Item::kDouble, "double", "doubles"},
    {'B', kInt, Item::kByte, "integer", "bytes"},   {'C', kInt, Item::kChar, "integer", "chars"},
    {'S', kInt, Item::kShort, "integer", "shorts"},
};

const Primitive& primitive(char letter) { return *std::ranges::find(kPrimitives, letter, &Primitive::letter); }

char letterOf(Type type) {
    return type.isReference() ? 'A' : std::ranges::find(kPrimitives, type, &Primitive::value)->letter;
}

constexpr const char* kEmptyStack = "Unable to pop operand off an empty stack";
constexpr const char* kBadObjectArgument = "Incompatible object argument for function call";
constexpr const char* kBadFieldOwner = "Incompatible type for getting or setting field";
constexpr const char* kUninitializedUse = "Use of uninitialized object";
constexpr std::string_view kConstructor = "<init>";

void expect(bool found, std::string_view what, std::string_view more = "") {
    if (!found) throw Fault{"Expecting to find " + std::string(what) + std::string(more) + " on stack"};
}

class Step {
  public:
    Step(const Method& method, const Instruction& instruction, State& state)
        : method_(method), types_(method.types), instruction_(instruction), state_(state), stack_(state.stack) {}

    void apply() {
        const int opcode = instruction_.opcode;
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
            case opc_aaload: return loadElement();
            case opc_aastore: return storeElement();
            case opc_pop: return discard(1);
            case opc_pop2: return discard(2);
            case opc_dup: return duplicate(1, 0);
            case opc_dup_x1: return duplicate(1, 1);
            case opc_dup_x2: return duplicate(1, 2);
            case opc_dup2: return duplicate(2, 0);
            case opc_dup2_x1: return duplicate(2, 1);
            case opc_dup2_x2: return duplicate(2, 2);
            case opc_swap: duplicate(1, 1); return discard(1);
            case opc_iinc: return requireRegister(readRegister() == kInt);
            case opc_jsr: return push(types_.ofReturnAddress({instruction_.operand, {}}));
            case opc_ret: return requireRegister(readRegister().is(Item::kReturnAddress));
            case opc_newfromname: requireAssignable(pop('O'), kString, "String required"); return push(kObject);
            case opc_arraylength: expect(popWord().isArray(), "array"); return push(kInt);
            case opc_verifystack: return require(stack_.empty(), "opc_verifystack called when stack non-zero");
            case opc_multianewarray:
                for (int i = 0; i < instruction_.operand2; ++i) pop('I');
                return push(instruction_.type);
            default: return applyListedEffect();
        }
    }

  private:
    char letterAt(size_t position) const {
        return static_cast<char>(std::toupper(opnames[instruction_.opcode][position]));
    }
    char ownLetter() const { return letterAt(0); }

    void requireAssignable(Type value, Type target, const char* complaint) {
        require(types_.is_assignable_to(value, target), complaint);
    }

    // ---- The stack ----

    void push(Type type) {
        if (type != kVoid) stack_.push_back(type);
        if (type.isWide()) stack_.push_back(type.secondWord());
    }

    Type popWord() {
        require(!stack_.empty(), kEmptyStack);
        const Type type = stack_.back();
        stack_.pop_back();
        return type;
    }

    Type pop(char symbol) {
        Type top = popWord();
        if (top.isUninitialized() && std::strchr("AOa", symbol)) {
            top = initializeCopies(top, settled(method_, top));
            require(!top.isUninitialized(), kUninitializedUse);
        }
        switch (symbol) {
            case 'A': expect(top.isReference(), "object/array"); return top;
            case 'O': expect(top.is(Item::kObject), "object"); return top;
            case 'a': expect(top.isReference() || top == kInt, "object, array, or int"); return top;
            case '[':
                expect(top == Type{primitive(ownLetter()).element, 1}, "array of ",
                       primitive(ownLetter()).elementsName);
                return top;
        }
        const Primitive& wanted = primitive(symbol);
        const Type value = wanted.value;
        expect(value.isWide() ? top == value.secondWord() && popWord() == value : top == value, wanted.valueName);
        return value;
    }

    void applyListedEffect() {
        const int opcode = instruction_.opcode;
        const Effect* effect =
            std::ranges::find_if(kEffects, [&](auto& row) { return row.first <= opcode && opcode <= row.last; });
        if (effect == std::end(kEffects)) return;  // nop, goto, breakpoint
        const auto spelled = [&](char symbol) {
            return symbol == 'T' ? ownLetter() : symbol == 'U' ? letterAt(2) : symbol;
        };
        for (auto symbol = effect->in.rbegin(); symbol != effect->in.rend(); ++symbol) pop(spelled(*symbol));
        for (char symbol : effect->out) push(symbol == '*' ? instruction_.type : primitive(spelled(symbol)).value);
    }

    // The place this many words below the top, which must lie between two values.
    std::vector<Type>::iterator boundary(size_t words) {
        require(words <= stack_.size(), kEmptyStack);
        require(!stack_.end()[-words].isSecondWord(), "Attempt to split long or double on the stack");
        return stack_.end() - words;
    }

    void discard(int words) { stack_.erase(boundary(words), stack_.end()); }

    void duplicate(int words, int skipped) {
        const std::vector<Type> copy(boundary(words), stack_.end());
        stack_.insert(boundary(words + skipped), copy.begin(), copy.end());
    }

    // ---- Registers ----

    std::string registerNumber(int distance = 0) const { return std::to_string(instruction_.operand + distance); }

    Type readRegister() const {
        if (instruction_.operand < std::ssize(state_.registers)) return state_.registers[instruction_.operand];
        throw Fault{"Accessing value from uninitialized register " + registerNumber()};
    }

    void requireRegister(bool fits) const {
        if (!fits) throw Fault{"Register " + registerNumber() + " contains wrong type"};
    }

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
            requireRegister(type.isReference() || type.is(Item::kReturnAddress) || type.isUninitialized());
            return push(type);
        }
        const Type wanted = primitive(ownLetter()).value;
        if (wanted.isWide()) {
            requireRegisterPair(wanted);
        } else {
            requireRegister(readRegister() == wanted || (wanted == kInt && readRegister().is(Item::kReturnAddress)));
        }
        push(wanted);
    }

    void store() {
        const bool takesAddress = instruction_.opcode == opc_istore || instruction_.opcode == opc_astore;
        const bool isAddress = !stack_.empty() && stack_.back().is(Item::kReturnAddress);
        const bool isUninitialized = !stack_.empty() && stack_.back().isUninitialized();
        const bool takesAsItIs = takesAddress && (isAddress || (instruction_.opcode == opc_astore && isUninitialized));
        const Type type = takesAsItIs ? popWord() : pop(ownLetter());

        const size_t first = instruction_.operand, last = first + type.isWide();
        if (last >= state_.registers.size()) state_.registers.resize(last + 1);
        state_.registers[last] = type.secondWord();
        state_.registers[first] = type;
        const RegisterSet written = RegisterSet().set(first).set(last);
        noteWritten(types_, state_.registers, written);
        noteWritten(types_, stack_, written);
    }

    // ---- Arrays of references ----

    // Gives the type of the elements.
    Type popIndexAndArray() {
        pop('I');
        const Type array = popWord();
        expect(array.isArray() && array.element().isReference(), "array of objects or arrays");
        return array.element();
    }

    void loadElement() { push(popIndexAndArray()); }

    // The interpreter checks the value's class.
    void storeElement() {
        const Type value = pop('A');
        const Type element = popIndexAndArray();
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
        const Type value = isPut ? pop(letterOf(type)) : type;
        if (hasOwner) requireAssignable(pop('A'), types_.ofClass(field.className), kBadFieldOwner);
        requireAssignable(value, type, "Incompatible value for setting field");
        if (!isPut) push(type);
    }

    void invoke() {
        const MemberReference callee = member();
        const MethodType type = types_.ofMethod(callee.signature);
        const bool constructs = callee.name == kConstructor;
        require(!constructs || instruction_.opcode == opc_invokenonvirtual, "Illegal call to <init>");
        traceMember(callee);
        const size_t height = stack_.size();
        std::vector<Type> values(type.arguments.size());
        for (size_t i = values.size(); i-- > 0;) values[i] = pop(letterOf(type.arguments[i]));
        if (constructs) {
            construct(types_.ofClass(callee.className));
        } else if (instruction_.opcode != opc_invokestatic) {
            requireAssignable(pop('A'), types_.ofClass(callee.className), kBadObjectArgument);
        }
        for (size_t i = 0; i < values.size(); ++i) {
            requireAssignable(values[i], type.arguments[i], "Incompatible argument to function");
        }
        if (instruction_.opcode == opc_invokeinterface) {
            require(stack_.size() + instruction_.operand2 == height, "Wrong argument count for opc_invokeinterface");
        }
        traceMember(callee);
        push(type.result);
    }

    void leave() {
        const Type value = instruction_.opcode == opc_return ? kVoid : pop(ownLetter());
        requireAssignable(value, method_.type.result, "Wrong return type in function");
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
            return requireAssignable(object, owner, kBadObjectArgument);
        }
        const bool isThis = object == kUninitializedThis;
        const Type made = isThis ? kUninitializedThis : method_.instructions[object.extra - 1].type;
        require(types_.isConstructorFor(made, owner), "Call to wrong <init>");
        initializeCopies(object, isThis ? types_.currentClass() : made);
        state_.constructed |= isThis;
    }

    Type initializeCopies(Type object, Type initialized) {
        for (std::vector<Type>* words : {&stack_, &state_.registers}) std::ranges::replace(*words, object, initialized);
        return initialized;
    }

    const Method& method_;
    Types& types_;
    const Instruction& instruction_;
    State& state_;
    std::vector<Type>& stack_;
};

}  // namespace

void applyInstruction(const Method& method, const Instruction& instruction, State& state) {
    Step(method, instruction, state).apply();
}

Type settled(const Method& method, Type word) {
    if (!word.isUninitialized() || word == kUninitializedThis) return word;
    const Type made = method.instructions[word.extra - 1].type;
    return method.types.needsConstructor(made) ? word : made;
}

void settle(const Method& method, std::span<Type> words) {
    for (Type& word : words) word = settled(method, word);
}

void noteWritten(Types& types, std::span<Type> words, const RegisterSet& registers) {
    for (Type& word : words) {
        if (!word.is(Item::kReturnAddress)) continue;
        const ReturnAddress& address = types.returnAddress(word);
        word = types.ofReturnAddress({address.subroutine, address.written | registers});
    }
}

}  // namespace verifier
