// The table of loaded classes, and the lock that guards it.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "classes/linker.h"
#include "monitor.h"
#include "panic.h"

namespace {

// The name is a view, not a copy. A key made by keyOf points into the class's own name, so the
// index entry must go before that text does. Names compare by content, loaders by address.
struct ClassKey {
    std::string_view name;
    const Handle* loader;
    bool operator==(const ClassKey&) const = default;
};

struct HashClassKey {
    size_t operator()(const ClassKey& key) const {
        return std::hash<std::string_view>()(key.name) ^ koda::toWord(key.loader);
    }
};

ClassKey keyOf(const ClassClass* cb) { return {cb->name, cb->loader}; }

struct ClassTable {
    ClassTable() { monitorRegister(&lock, "Class lock"); }

    sys_mon_t lock;
    // Several classes may share a name and loader here, while the index holds one of them.
    std::vector<ClassClass*> binclasses;  // Guarded by lock.
    // The first entry of each name and loader. Guarded by lock.
    std::unordered_map<ClassKey, ClassClass*, HashClassKey> index;
};

// Never destroyed: daemon threads go on while the process ends.
ClassTable& table() {
    static auto* instance = new ClassTable;
    return *instance;
}

// Changed under the class lock, and read without it.
std::atomic<ClassClass*> newest;

}  // namespace

void lock_classes() { sysMonitorEnter(&table().lock); }
void unlock_classes() { sysMonitorExit(&table().lock); }

// Adds a class. A class without a loader takes the place of an earlier one of the same name, while
// a class with a loader is appended even when it has a namesake.
void AddBinClass(ClassClass* cb) {
    ClassLock lock;
    auto& [_, binclasses, index] = table();
    // findInTable enters the class lock again, so the lock must be re-entrant.
    if (ClassClass* replaced = cb->loader ? nullptr : findInTable(cb->name, nullptr)) {
        std::replace(binclasses.begin(), binclasses.end(), replaced, cb);
        // The old entry has to go first: emplace would leave it in place, and its key views the
        // name of the replaced class.
        index.erase(keyOf(replaced));
    } else {
        binclasses.push_back(cb);
    }
    // Does nothing when the key is present, so of two namesakes with a loader, the first stays the
    // one that findInTable returns.
    index.emplace(keyOf(cb), cb);
}

// Removes a class, or does nothing when it is not in the table. The last class moves into the gap,
// so the order of the list is not kept.
void DelBinClass(ClassClass* cb) {
    ClassLock lock;
    auto& [_, binclasses, index] = table();
    const auto entry = std::find(binclasses.rbegin(), binclasses.rend(), cb);
    if (entry == binclasses.rend()) return;
    *entry = binclasses.back();
    binclasses.pop_back();

    // This erases by key, so the entry may be that of a namesake. With A1 and A2 under one key,
    // removing either empties the index, and the search below enters the one that remains.
    index.erase(keyOf(cb));
    const auto namesake = std::ranges::find(binclasses, keyOf(cb), keyOf);
    if (namesake != binclasses.end()) index.emplace(keyOf(*namesake), *namesake);
}

ClassClass* findInTable(const char* name, const Handle* loader) {
    ClassLock lock;
    const auto found = table().index.find({name, loader});
    return found == table().index.end() ? nullptr : found->second;
}

// Returns a copy, so callers can walk it without holding the lock while others add or remove
// classes.
std::vector<ClassClass*> loadedClasses() {
    ClassLock lock;
    return table().binclasses;
}

// Puts a class at the head of the list linked through older, once; a second call returns false.
bool listClass(ClassClass* cb) {
    ClassLock lock;
    if (hasFlag(cb, CCF_IsListed)) return false;
    setFlag(cb, CCF_IsListed);
    // The link is set before the release store. A reader that gets this class from newestClass
    // therefore also sees its older.
    cb->older = newestClass();
    newest.store(cb, std::memory_order_release);
    return true;
}

ClassClass* newestClass() { return newest.load(std::memory_order_acquire); }

void PrintLoadedClasses() {
    for (const ClassClass* cb : loadedClasses()) std::printf("class=%s, 0x%x\n", cb->name, koda::toWord(cb->loader));
}

void VerifyClasses() {
    constexpr int kImplausibleMembers = 1000;
    constexpr int kImplausibleSize = 4000;
    for (const ClassClass* cb : loadedClasses()) {
        sysAssert(cb && koda::toWord(cb) % sizeof(stack_item) == 0);
        sysAssert(cb->fields_count < kImplausibleMembers && cb->methods_count < kImplausibleMembers);
        sysAssert(cb->instance_size < kImplausibleSize);
        sysAssert(cb->name && *cb->name);
    }
}
