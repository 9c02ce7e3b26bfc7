// The heap's part of the profile: what lives in it, by type.
#include <algorithm>
#include <array>
#include <ranges>
#include <vector>

#include "alloc.h"
#include "classes.h"
#include "memory/gc.h"

namespace {

struct ArrayCount {
    int64_t arrays = 0;
    int64_t elements = 0;

    void add(const Handle& array) {
        ++arrays;
        elements += obj_length(&array);
    }
};

// A null `cb` marks an empty place. `asElement` counts the arrays whose element class is `cb`,
// apart from its own instances.
struct ClassCount {
    const ClassClass* cb = nullptr;
    int64_t objects = 0;
    ArrayCount asElement;
};

class Census {
  public:
    // Classes are counted first because the table is never resized later. One place more than
    // needed stays empty, which ends every search: 2000 classes get 2001 places.
    Census() {
        size_t classes = 0;
        forEachClass([&](const ClassClass*) { ++classes; });
        classes_.resize(std::max(kClassTableSize, classes + 1));
        for (const Handle& handle : heap.handles()) {
            if (heap.hasBlock(handle)) add(handle);
        }
    }

    void write(FILE* file) const {
        const long capacity = heap.hpoollimit - heap.hpool - 1;
        std::fputs("# handles-used, handles-free heap-used heap-free\n", file);
        std::fprintf(file, "%ld %ld %u %u\n", used_, capacity - used_, heap.TotalMemoryCtr - heap.FreeMemoryCtr,
                     heap.FreeMemoryCtr);
        std::fputs("# type count bytes\n", file);
        for (const ArrayInfo& row : arrayinfo) {
            // Only elements are summed in the walk; the row's factor turns them into bytes here.
            const auto [arrays, elements] = primitives_[row.index];
            if (arrays) std::fprintf(file, "[%c %ld %ld\n", row.sig, arrays, elements * row.factor);
        }
        for (const auto& [cb, objects, asElement] : std::views::reverse(classes_)) {
            if (objects) std::fprintf(file, "L%s; %ld %ld\n", cb->name, objects, objects * cb->instance_size);
            if (asElement.arrays) {
                std::fprintf(file, "[L%s; %ld %ld\n", cb->name, asElement.arrays,
                             asElement.elements * sizeof(stack_item));
            }
        }
    }

  private:
    static constexpr size_t kClassTableSize = 1023;

    // An array without an element class counts as one of `classobject`. A handle of any other type
    // returns early, so it adds nothing to `used_` and shows up as free.
    void add(const Handle& handle) {
        const int type = obj_flags(&handle);
        if (type == T_NORMAL_OBJECT) {
            ++countOf(obj_classblock(&handle)).objects;
        } else if (type == T_CLASS) {
            const ClassClass* elementClass = elementClassOf(&handle);
            countOf(elementClass ? elementClass : classobject).asElement.add(handle);
        } else if (type >= T_BOOLEAN && type <= T_LONG) {
            primitives_[type].add(handle);
        } else {
            return;
        }
        ++used_;
    }

    // The table has more places than there are classes.
    ClassCount& countOf(const ClassClass* cb) {
        // A search goes downwards and wraps at 0. With 1023 places, a class at 0x1000 starts at
        // 1024 % 1023 = 1, then tries 0, then 1022.
        size_t index = (koda::toWord(cb) >> 2) % classes_.size();
        while (classes_[index].cb && classes_[index].cb != cb) index = (index == 0 ? classes_.size() : index) - 1;
        // This claims an empty place, or rewrites the same pointer in one already found.
        classes_[index].cb = cb;
        return classes_[index];
    }

    int64_t used_ = 0;
    std::array<ArrayCount, T_LONG + 1> primitives_;
    std::vector<ClassCount> classes_;
};

}  // namespace

void profHandles(FILE* file) {
    if (!heap.pool) return;  // the program ended before it had a heap
    // Nothing is written unless all other threads have stopped, since the walk needs a heap that
    // stays still.
    if (ExclusiveHeap exclusive; exclusive) Census().write(file);
}

void prof_heap(FILE* file) {
    if (!heap.pool) return;
    // Held across both steps, though each takes it again, so that no other collection comes
    // between this one and the census.
    SysMonitorLock lock(heapLock);
    if (collect(kCompactAlways, nullptr).ran) profHandles(file);
}
