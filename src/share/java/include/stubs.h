// Stubs, which carry a native method's arguments from the operand stack to its function and the result back.
//
// A stub is derived from the C++ signature of its native. The first parameter is a handle: the receiver, or null for a
// static method. The others are the Java arguments: int32_t for every integral type up to int, float, int64_t, double,
// or a pointer to a handle. The result is one of these, or bool, or void.
//
//     int32_t net_SocketInputStream_recv(Hnet_SocketInputStream* self, HArrayOfByte* data, int32_t off, int32_t len);
//     DEFINE_STUB(net_SocketInputStream_recv, kInstance)
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "oobj.h"

namespace stubs {

enum Kind { kStatic, kInstance };

template <class T>
constexpr bool kIsWide = std::is_same_v<T, int64_t> || std::is_same_v<T, double>;

template <class T>
constexpr int kWords = kIsWide<T> ? 2 : 1;

template <class T>
T load(const stack_item* word) {
    if constexpr (kIsWide<T>) {
        return loadWide<T>(word);
    } else if constexpr (std::is_pointer_v<T>) {
        return word->p.as<std::remove_pointer_t<T>>();
    } else if constexpr (std::is_same_v<T, float>) {
        return word->f;
    } else {
        static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, bool> || std::is_same_v<T, unicode>,
                      "not the type of a Java value");
        return static_cast<T>(word->i);
    }
}

// Returns the new stack top.
template <class T>
stack_item* store(stack_item* word, T value) {
    if constexpr (kIsWide<T>) {
        storeWide(word, value);
    } else if constexpr (std::is_pointer_v<T>) {
        word->p = value;
    } else if constexpr (std::is_same_v<T, float>) {
        word->f = value;
    } else {
        static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, bool>, "not the type of a Java value");
        word->i = value;
    }
    return word + kWords<T>;
}

// The words that the first `count` of these arguments take.
template <class... Arguments>
constexpr int wordsBefore(size_t count) {
    constexpr int words[] = {kWords<Arguments>..., 0};
    int sum = 0;
    for (size_t i = 0; i < count; ++i) sum += words[i];
    return sum;
}

template <Kind kind, class Result, class Self, class... Arguments>
stack_item* call(Result (*native)(Self*, Arguments...), stack_item* args) {
    Self* self = kind == kInstance ? load<Self*>(args) : nullptr;
    [[maybe_unused]] const stack_item* first = kind == kInstance ? args + 1 : args;
    auto invoke = [&]<size_t... index>(std::index_sequence<index...>) {
        return native(self, load<Arguments>(first + wordsBefore<Arguments...>(index))...);
    };
    if constexpr (std::is_void_v<Result>) {
        invoke(std::index_sequence_for<Arguments...>());
        return args;
    } else {
        return store(args, invoke(std::index_sequence_for<Arguments...>()));
    }
}

}  // namespace stubs

// Defines and exports <native>_stub. `kind` is kStatic or kInstance.
#define DEFINE_STUB(native, kind) \
    VM_EXPORT stack_item* native##_stub(stack_item* args, ExecEnv*) { return stubs::call<stubs::kind>(native, args); }

// The virtual machine's own stub of this name, such as "java_lang_Object_hashCode_stub"; null when it has none.
NativeStub findBuiltInStub(const char* name);
