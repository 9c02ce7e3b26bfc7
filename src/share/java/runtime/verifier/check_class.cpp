// The class verifier: what must hold of a class before its code is worth checking.
//
// Verified code cannot break memory, whatever it does. The verifier shows that for types as the class *names* them, and
// leaves three things to the linker:
//   - that a name means one class throughout a loader, and on both sides of every link (classes/namespaces.cpp);
//   - that no field or method is reached through an interface but by invokeinterface, since any object passes for one;
//   - that a member is static or not, as the instruction expects.
#include <bitset>

#include "classes.h"
#include "classes/namespaces.h"
#include "verifier/check_code.h"
#include "verifier/legal.h"
#include "verifier/pool.h"
#include "verifier/verify.h"

namespace verifier {
namespace {

bool checkMembers(const ClassClass* cb) {
    bool sound = true;
    for (const methodblock& mb : methodsOf(cb)) {
        sound &= is_legal_fieldname(cb, mb.fb.name, NameKind::kMethod) &&
                 is_legal_method_signature(cb, mb.fb.name, mb.fb.signature);
    }
    for (const fieldblock& fb : fieldsOf(cb)) {
        sound &=
            is_legal_fieldname(cb, fb.name, NameKind::kField) && is_legal_field_signature(cb, fb.name, fb.signature);
    }
    return sound;
}

// The slots of the method table in which the ancestors have methods of some kind.
struct InheritedSlots {
    std::bitset<UINT8_MAX + 1> finals, statics, instances;
};

bool checkOverride(const ClassClass* cb, const fieldblock& method, const InheritedSlots& inherited) {
    if (inherited.finals[method.u.offset]) {
        return CCerror(cb, "Class %s overrides final method %s.%s", cb->name, method.name, method.signature);
    }
    // A virtual call would find a method that takes its arguments one word off.
    if ((method.access & ACC_STATIC ? inherited.instances : inherited.statics)[method.u.offset]) {
        return CCerror(cb, "Class %s mixes static and dynamic method %s.%s", cb->name, method.name, method.signature);
    }
    return true;
}

bool checkAncestry(const ClassClass* cb) {
    if (!cb->superclass) return cb == classobject || CCerror(cb, "Class %s does not have superclass", cb->name);
    // An array of the interface, which takes any object that implements it, would pass for an array of the superclass.
    bool sound = !(cb->access & ACC_INTERFACE) || superclassOf(cb) == classobject ||
                 CCerror(cb, "Interface %s has superclass %s", cb->name, cb->super_name);
    InheritedSlots inherited;
    for (const ClassClass* super = superclassOf(cb); super; super = superclassOf(super)) {
        if (super->access & ACC_FINAL)
            sound = CCerror(cb, "Class %s is subclass of final class %s", cb->name, super->name);
        for (const methodblock& mb : methodsOf(super)) {
            if (mb.fb.access & ACC_FINAL) inherited.finals.set(mb.fb.u.offset);
            (mb.fb.access & ACC_STATIC ? inherited.statics : inherited.instances).set(mb.fb.u.offset);
        }
    }
    for (const methodblock& mb : methodsOf(cb)) sound &= checkOverride(cb, mb.fb, inherited);
    return sound;
}

// The code takes these three names to mean these classes without asking anyone.
bool checkOwnNames(ClassClass* cb) {
    for (ClassClass* known : {classobject, FindClassFromClass(nullptr, "java/lang/String", false, nullptr), cb}) {
        if (known && !bindName(cb->loader, known)) return CCerror(cb, "The loader has another class %s", known->name);
    }
    return true;
}

// Whoever calls an inherited method may land in the one that overrides it.
bool checkOverriddenNames(const ClassClass* cb) {
    for (const ClassClass* super = superclassOf(cb); super; super = superclassOf(super)) {
        if (super->loader == cb->loader) continue;
        for (const methodblock& inherited : methodsOf(super)) {
            for (const methodblock& mb : methodsOf(cb)) {
                if (mb.fb.u.offset != inherited.fb.u.offset || shareNames(cb, super, mb.fb.signature)) continue;
                return CCerror(cb, "Method %s%s names other classes than in %s", mb.fb.name, mb.fb.signature,
                               super->name);
            }
        }
    }
    return true;
}

bool checkClass(ClassClass* cb) {
    if (!verify_constant_pool(cb)) return false;
    const bool legalMembers = checkMembers(cb);
    if (!checkAncestry(cb) || !legalMembers) return false;
    if (cb->loader && !(checkOwnNames(cb) && checkOverriddenNames(cb))) return false;
    return verify_class_codes(cb);
}

}  // namespace
}  // namespace verifier

int verify_verbose;

bool VerifyClass(ClassClass* cb) {
    if (hasFlag(cb, CCF_IsVerified)) return true;
    if (!verifier::checkClass(cb)) return false;
    setFlag(cb, CCF_IsVerified);
    return true;
}
