// The meanings of class names, as sets that links have joined.
#include "classes/namespaces.h"

#include <map>
#include <string>

#include "classes/linker.h"
#include "signature.h"

namespace {

struct Meaning {
    ClassClass* cb = nullptr;
    Meaning* joined = nullptr;  // if set, that one speaks for this
};

// The caller holds the class lock. The table is never destroyed: daemon threads go on while the process ends.
Meaning& meaningOf(const Handle* loader, const std::string& name) {
    static auto& meanings = *new std::map<std::pair<const Handle*, std::string>, Meaning>;
    Meaning* meaning = &meanings[{loader, name}];
    while (meaning->joined) meaning = meaning->joined;
    if (!meaning->cb) meaning->cb = loader ? findInTable(name.c_str(), loader) : findOrImport(name.c_str());
    return *meaning;
}

bool join(Meaning& first, Meaning& second) {
    if (&first == &second || (first.cb && second.cb)) return first.cb == second.cb;
    (first.cb ? second : first).joined = first.cb ? &first : &second;
    return true;
}

}  // namespace

ClassClass* boundClass(const Handle* loader, const char* name) {
    ClassLock lock;
    return meaningOf(loader, name).cb;
}

bool bindName(const Handle* loader, ClassClass* cb) {
    ClassLock lock;
    Meaning& meaning = meaningOf(loader, cb->name);
    if (!meaning.cb) meaning.cb = cb;
    return meaning.cb == cb;
}

bool answersToName(const ClassClass* user, ClassClass* cb) {
    if (user->loader == cb->loader) return true;
    return user->loader ? bindName(user->loader, cb) : !findOrImport(cb->name);
}

bool shareNames(const ClassClass* a, const ClassClass* b, const char* signature) {
    if (a->loader == b->loader) return true;
    std::string name;
    while ((signature = std::strchr(signature, SIGNATURE_CLASS))) {
        signature = copyclassname(signature, name);
        ClassLock lock;
        if (!join(meaningOf(a->loader, name), meaningOf(b->loader, name))) return false;
    }
    return true;
}
