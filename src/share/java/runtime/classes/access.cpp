// Which classes and members the code of a class may use. With loader_only, classes from the class path may use all.
#include <string_view>

#include "classes.h"

namespace {

bool isExempt(const ClassClass* current, bool loader_only) { return !current || (loader_only && !current->loader); }

// With its last '/', and empty when there is none.
std::string_view packageOf(std::string_view name) { return name.substr(0, name.rfind('/') + 1); }

}  // namespace

bool VerifyClassAccess(const ClassClass* current, const ClassClass* target, bool loader_only) {
    return isExempt(current, loader_only) || (target->access & ACC_PUBLIC) || IsSameClassPackage(current, target);
}

bool VerifyFieldAccess(const ClassClass* current, const ClassClass* declaring, int access, bool loader_only) {
    if (isExempt(current, loader_only) || current == declaring || (access & ACC_PUBLIC)) return true;
    if ((access & ACC_PROTECTED) && descendsFrom(current, declaring)) return true;
    return !(access & ACC_PRIVATE) && IsSameClassPackage(current, declaring);
}

bool IsSameClassPackage(const ClassClass* a, const ClassClass* b) {
    return a->loader == b->loader && packageOf(a->name) == packageOf(b->name);
}
