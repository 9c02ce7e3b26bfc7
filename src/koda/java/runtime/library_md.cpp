// The library's own heap, and its own copy of the environment.
#include "interpreter.h"
#include "koda/memory.h"
#include "koda/process.h"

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
