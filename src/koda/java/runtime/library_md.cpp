// The library's own heap.
#include "interpreter.h"
#include "koda/memory.h"

void* java_malloc(size_t size) { return koda::allocate(size); }
void java_free(void* block) { koda::release(block); }
