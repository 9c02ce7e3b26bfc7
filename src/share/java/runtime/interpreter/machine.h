// The interpreter's working registers, and the steps of which instructions are made.
//
// Everything here is inlined into the handlers. A Machine never has its address taken, so its fields become machine
// registers and its bookkeeping vanishes at compile time.
#pragma once

#include <bit>
#include <type_traits>

#include "interpreter/cell.h"
#include "interpreter/frames.h"
#include "interpreter/slow_paths.h"

#define INLINE [[gnu::always_inline]] inline
// After a lambda's parameters, where the standard form would name the type.
#define INLINE_LAMBDA __attribute__((always_inline))

// Values on the stack are int32_t, float, int64_t or double; a reference travels as an int32_t.
template <class T>
constexpr int kWords = sizeof(T) / sizeof(stack_item);

template <class T>
INLINE T load(const stack_item* words) {
    if constexpr (kWords<T> == 2)
        return loadWide<T>(words);
    else if constexpr (std::is_same_v<T, float>)
        return words->f;
    else
        return words->i;
}

template <class T>
INLINE void store(stack_item* words, T value) {
    if constexpr (kWords<T> == 2)
        storeWide(words, value);
    else
        words->i = std::bit_cast<int32_t>(value);
}

// Holds back the last values pushed, so that what one instruction of a sequence pushes and the next one pops never
// touches memory.
class OperandStack {
  public:
    INLINE explicit OperandStack(stack_item* top) : top_(top) {}

    template <class T>
    INLINE void push(T value) {
        spill(third_);
        third_ = second_;
        second_ = first_;
        first_ = {std::bit_cast<Bits<T>>(value), kWords<T>};
    }

    template <class T>
    INLINE T pop() {
        if (first_.words != kWords<T>) return load<T>(drop(kWords<T>));
        const T value = std::bit_cast<T>(static_cast<Bits<T>>(first_.bits));
        first_ = second_;
        second_ = third_;
        third_ = {};
        return value;
    }

    INLINE void pushHandle(const void* handle) { push<int32_t>(koda::toWord(handle)); }
    INLINE Handle* popHandle() { return koda::fromWord<Handle>(pop<int32_t>()); }

    // Writes out what is held back and gives the next free word.
    INLINE stack_item* flush() {
        spill(third_);
        spill(second_);
        spill(first_);
        return top_;
    }

    // Pops words and gives the first of them.
    INLINE stack_item* drop(size_t words) { return top_ = flush() - words; }

  private:
    template <class T>
    using Bits = std::conditional_t<kWords<T> == 2, uint64_t, uint32_t>;

    struct Held {
        uint64_t bits = 0;
        int words = 0;  // 0: nothing is held
    };

    INLINE void spill(Held& held) {
        if (held.words == 1) store(top_, static_cast<int32_t>(held.bits));
        if (held.words == 2) store(top_, held.bits);
        top_ += held.words;
        held = {};
    }

    stack_item* top_;
    Held first_, second_, third_;
};

// How an instruction ends.
enum class Flow {
    Next,   // at the following cell
    Jump,   // at `ip`, which it has set
    Leave,  // it has handed over to a slow path, and the handler only has to return
};

struct Machine : OperandStack {
    const Cell* ip;
    stack_item* vars;
    JavaFrame* frame;
    ExecEnv* ee;
    const Attention* attention;

    template <class T>
    INLINE Flow result(T value) {
        push(value);
        return Flow::Next;
    }

    template <class T, class Operation>
    INLINE Flow unary(Operation operation) {
        return result(operation(pop<T>()));
    }

    template <class T, class Right = T, class Operation>
    INLINE Flow binary(Operation operation) {
        const Right right = pop<Right>();
        return result(operation(pop<T>(), right));
    }

    template <class T, class Operation>
    INLINE Flow divide(Operation operation) {
        const T divisor = pop<T>();
        if (divisor == 0) [[unlikely]]
            return raise("java/lang/ArithmeticException", "/ by zero");
        return result(operation(pop<T>(), divisor));
    }

    // Pops `popped` words and pushes them again by number, 0 being the top one.
    template <int popped, int... pushed>
    INLINE Flow shuffle() {
        [[maybe_unused]] const int32_t a = pop<int32_t>(), b = popped > 1 ? pop<int32_t>() : 0,
                                       c = popped > 2 ? pop<int32_t>() : 0, d = popped > 3 ? pop<int32_t>() : 0;
        (push(pushed == 0 ? a : pushed == 1 ? b : pushed == 2 ? c : d), ...);
        return Flow::Next;
    }

    // ---- Exceptions and calls into the runtime ----

    // Caught or not, the exception takes the frame's operands with it; and making it may collect.
    INLINE Flow raise(const char* exception, const char* detail = nullptr) {
        frame->optop = frame->ostack;
        raiseAt(ip, exception, detail, frame, ee);
        return Flow::Leave;
    }
    INLINE Flow raiseNullPointer() { return raise("java/lang/NullPointerException"); }

    // Before anything that may raise, allocate, wait or run Java code.
    INLINE void save() {
        frame->optop = flush();
        frame->lastpc = ip->pc;
    }

    // After it.
    INLINE Flow checked() { return exceptionOccurred(ee) ? Flow::Leave : Flow::Next; }

    // Pushes what an allocation gave; null means that it has raised.
    INLINE Flow created(Handle* object) {
        if (!object) [[unlikely]]
            return Flow::Leave;
        pushHandle(object);
        return Flow::Next;
    }

    // ---- Arrays and fields ----

    template <class Access>
    INLINE Flow withElement(Access access) {
        const uint32_t index = pop<int32_t>();
        Handle* array = popHandle();
        if (!array) [[unlikely]]
            return raiseNullPointer();
        if (index >= array->methods >> kArrayTypeBits) [[unlikely]] {
            return raise("java/lang/ArrayIndexOutOfBoundsException");
        }
        return access(array, index);
    }

    template <class Element, class T = int32_t>
    INLINE Flow loadElement() {
        return withElement([&](Handle* array, uint32_t index) {
            return result<T>(loadShared<Element>(array->obj.as<Element>() + index));
        });
    }

    template <class Element, class T = int32_t>
    INLINE Flow storeElement() {
        const auto value = static_cast<Element>(pop<T>());
        return withElement([&](Handle* array, uint32_t index) {
            storeShared(array->obj.as<Element>() + index, value);
            return Flow::Next;
        });
    }

    template <class T>
    INLINE Flow getField() {
        Handle* object = popHandle();
        if (!object) [[unlikely]]
            return raiseNullPointer();
        return result(loadShared<T>(object->obj.as<stack_item>() + ip->index));
    }

    template <class T>
    INLINE Flow putField() {
        const T value = pop<T>();
        Handle* object = popHandle();
        if (!object) [[unlikely]]
            return raiseNullPointer();
        storeShared(object->obj.as<stack_item>() + ip->index, value);
        return Flow::Next;
    }

    template <class T>
    INLINE Flow putStatic() {
        storeShared(ip->variable, pop<T>());
        return Flow::Next;
    }

    template <class T>
    INLINE Flow putLocal() {
        store(vars + ip->index, pop<T>());
        return Flow::Next;
    }

    // ---- Branches, calls and returns: the safe points ----

    INLINE bool alerted() const { return __builtin_expect(attention->load(std::memory_order_relaxed), 0); }

    INLINE Flow jump(const Cell* target) {
        if (alerted()) {
            pollAt(target, flush(), frame, ee);
            return Flow::Leave;
        }
        ip = target;
        return Flow::Jump;
    }
    INLINE Flow jump(const uint8_t* pc) { return jump(cellAt(frame->current_method, pc)); }

    template <class Test>
    INLINE Flow branchOnZero(Test test) {
        return test(pop<int32_t>(), 0) ? jump(ip->target) : Flow::Next;
    }

    template <class Test>
    INLINE Flow branchOnPair(Test test) {
        const int32_t right = pop<int32_t>();
        return test(pop<int32_t>(), right) ? jump(ip->target) : Flow::Next;
    }

    // The arguments have been dropped, and begin at `args`.
    INLINE Flow invoke(methodblock* mb, stack_item* args) {
        frame->optop = args;
        frame->lastpc = ip->pc;
        frame->returnpc = ip[1].pc;
        const Cell* entry = __atomic_load_n(&mb->plain_entry, __ATOMIC_ACQUIRE);
        JavaStack* chunk = frame->javastack;
        if (!entry || alerted() || !frameFits(mb, args, chunk)) [[unlikely]] {
            callInvoker(mb, args, ee, attention);
            return Flow::Leave;
        }
        frame = pushFrame(mb, args, chunk, frame, ee);
        return continueAt(entry, args, frame->ostack);
    }

    // A constructor of an object that has a finalizer.
    INLINE Flow construct(methodblock* mb, stack_item* args) {
        frame->optop = args;
        frame->lastpc = ip->pc;
        frame->returnpc = ip[1].pc;
        callConstructor(mb, args, ee, attention);
        return Flow::Leave;
    }

    // Drops the arguments and, when the receiver is not null, goes on with call(receiver, args).
    template <class Call>
    INLINE Flow invokeOnReceiver(uint32_t words, Call call) {
        stack_item* args = drop(words);
        Handle* receiver = args->h;
        if (!receiver) [[unlikely]]
            return raiseNullPointer();
        return call(receiver, args);
    }

    // T is the result's type, or void.
    template <class T>
    INLINE Flow leave() {
        JavaFrame* caller = frame->prev;
        const methodblock* method = caller->current_method;
        if (alerted() || frame->monitor || !method) [[unlikely]] {
            returnSlowly(ip, flush(), ee, attention);
            return Flow::Leave;
        }
        stack_item* top = caller->optop;
        if constexpr (!std::is_void_v<T>) {
            store(top, pop<T>());
            top += kWords<T>;
        }
        ee->current_frame = frame = caller;
        return continueAt(method->cell_at[caller->returnpc - method->code], caller->vars, top);
    }

    INLINE Flow continueAt(const Cell* cell, stack_item* locals, stack_item* top) {
        ip = cell;
        vars = locals;
        static_cast<OperandStack&>(*this) = OperandStack(top);
        return Flow::Jump;
    }
};
