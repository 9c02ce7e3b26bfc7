// The library's own heap, and its own copy of the environment.
#include <cstdio>

#include "interpreter.h"
#include "koda/memory.h"
#include "koda/process.h"
#include "panic.h"

namespace {

// Never destroyed: daemon threads may read it while the process exits.
koda::Environment& environment() {
    static auto* copy = new koda::Environment;
    return *copy;
}

}  // namespace

void* java_malloc(size_t size) { return koda::allocate(size); }
void java_free(void* block) { koda::release(block); }

const char* java_getenv(const char* name) { return environment().get(name); }
int java_putenv(const char* assignment) { return environment().put(assignment) ? 0 : -1; }

void setVariable(const char* name, const char* value) {
    const size_t size = std::strlen(name) + std::strlen(value) + 2;
    auto* assignment = static_cast<char*>(java_malloc(size));
    if (!assignment) out_of_memory();
    std::snprintf(assignment, size, "%s=%s", name, value);
    java_putenv(assignment);
}
