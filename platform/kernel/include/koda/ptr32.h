// The 4-byte pointer. It can address the low region and nothing else; this is the only place that turns
// addresses into integers and back.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace koda {

// Whether a word can hold this address.
inline bool fitsInWord(const void* address) { return reinterpret_cast<uintptr_t>(address) <= INT32_MAX; }

// Trivial like a plain pointer: it may lie in a union, and it starts uninitialised.
template <class T>
class Ptr32 {
  public:
    Ptr32() = default;
    constexpr Ptr32(std::nullptr_t) : bits_(0) {}
    Ptr32(T* pointer) : bits_(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer))) {
        assert(fitsInWord(pointer));
    }

    static constexpr Ptr32 fromBits(uint32_t bits) {
        Ptr32 pointer(nullptr);
        pointer.bits_ = bits;
        return pointer;
    }
    constexpr uint32_t bits() const { return bits_; }

    T* get() const { return reinterpret_cast<T*>(static_cast<uintptr_t>(bits_)); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

    // The same address, seen as another type.
    template <class U>
    U* as() const {
        return Ptr32<U>::fromBits(bits_).get();
    }

  private:
    uint32_t bits_;
};

static_assert(sizeof(Ptr32<void>) == 4 && std::is_trivial_v<Ptr32<void>>);

// The word that holds an address of the low region, and the address that a word holds.
inline uint32_t toWord(const void* address) { return Ptr32<const void>(address).bits(); }

template <class T>
T* fromWord(uint32_t word) {
    return Ptr32<T>::fromBits(word).get();
}

}  // namespace koda

using koda::Ptr32;
