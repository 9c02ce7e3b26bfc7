// The Java heap: allocation, roots, collection and finalization.
//
// Any word on the stack of a thread with a record keeps alive the object into whose handle or body it points, and
// such a body does not move. A handle that is kept anywhere else outside the heap needs a GlobalRoot.
#pragma once

#include <atomic>
#include <cstdio>

#include "oobj.h"

// ---- Arrays ----

struct ArrayInfo {
    int index;  // the ArrayType
    char sig;
    const char* name;
    int factor;  // the bytes of an element
};

inline constexpr ArrayInfo arrayinfo[] = {
    {T_NORMAL_OBJECT, 0, "N/A", 0}, {T_ARRAY, '[', "[]", 4},    {T_CLASS, 'L', "class[]", 4},
    {T_BOOLEAN, 'Z', "bool[]", 1},  {T_CHAR, 'C', "char[]", 2}, {T_FLOAT, 'F', "float[]", 4},
    {T_DOUBLE, 'D', "double[]", 8}, {T_BYTE, 'B', "byte[]", 1}, {T_SHORT, 'S', "short[]", 2},
    {T_INT, 'I', "int[]", 4},       {T_LONG, 'J', "long[]", 8},
};

constexpr bool holdsReferences(int type) { return type == T_ARRAY || type == T_CLASS; }

// The bytes of the elements, without the trailing word of an array of references.
constexpr size_t sizearray(int type, int32_t length) {
    return static_cast<size_t>(length) * (holdsReferences(type) ? sizeof(stack_item) : size_t{1} << (type & 3));
}

// ---- Allocation ----
//
// These may collect, and may run finalizers above the current frame. They answer null when the heap is exhausted, and
// raise nothing. The caller fills the body.

void InitializeAlloc(uint32_t size);

// `n` is 0.
VM_EXPORT Handle* ObjAlloc(ClassClass* cb, int n);
// Null also for a negative length.
VM_EXPORT Handle* ArrayAlloc(int type, int32_t length);
Handle* realObjAlloc(uint32_t methods, uint32_t bytes);
// A handle, which is never freed, for a body outside the heap. It runs no finalizer.
Handle* AllocHandle(uint32_t methods, void* body);

int32_t TotalMemory();
int32_t FreeMemory();
bool GCValidHandle(const void* handle);

// ---- Roots ----

// Keeps an object alive. Any thread may use one, with or without a record, also inside a BlockingRegion.
class VM_VISIBLE GlobalRoot {
  public:
    constexpr GlobalRoot() = default;
    explicit GlobalRoot(Handle* handle) { reset(handle); }
    GlobalRoot(const GlobalRoot& other) { reset(other.get()); }
    GlobalRoot& operator=(const GlobalRoot& other) {
        reset(other.get());
        return *this;
    }
    ~GlobalRoot() { reset(); }

    void reset(Handle* handle = nullptr);
    Handle* get() const { return handle_.load(std::memory_order_acquire); }
    template <class H>
    H* as() const {
        return static_cast<H*>(get());
    }
    explicit operator bool() const { return get(); }

  private:
    friend class GlobalRoots;

    // Changed under the lock of the list, on which a root is while it holds a handle.
    std::atomic<Handle*> handle_ = nullptr;
    GlobalRoot* previous_ = nullptr;
    GlobalRoot* next_ = nullptr;
};

// ---- Collection ----

// A request that no freed block satisfies, so the collection compacts.
constexpr uint32_t kCompactAlways = UINT32_MAX;

// A full collection. It compacts unless it frees a block of at least `size` bytes.
VM_EXPORT void gc(int async, uint32_t size);
VM_EXPORT void asyncGC();

void InitializeFinalizer();
// A constructor call on the object has returned normally, or a native has made the whole object itself: from now on
// it is finalized once it is unreachable. An object on which neither happened is freed without its finalizer, so no
// finalizer ever sees an object that its own class has not made. Does nothing for a class without a finalizer, or
// the second time.
VM_EXPORT void objectConstructed(Handle* object);
// Runs the pending finalizers on this thread, unless one is running already.
void runFinalization();

// ---- The heap's part of the profile ----

// Collects first.
void prof_heap(FILE* file);
void profHandles(FILE* file);

// ---- For a debugger ----

VM_EXPORT void printPool(const char* title);
VM_EXPORT void printHandles(const char* title);
// With `flag`, bodies that have no handle are not reported.
VM_EXPORT void validatePool(bool flag);
VM_EXPORT void DumpHasFinalizerQ();
VM_EXPORT void DumpFinalizeMeQ();
