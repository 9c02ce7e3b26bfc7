// The threads' allocation runs, for those who need the heap without them.
#pragma once

#include "memory/heap.h"

// Gives back what is left of the run. The caller holds the heap lock; the run's thread is the caller, or is stopped.
void retireRun(AllocationRun& run);
// Then every block has its own header, and FreeMemoryCtr is exact. The world is stopped.
void retireAllRuns();

// Under KODA_GC_STRESS, every allocation collects and compacts, and so does every place where a thread may stop.
void initializeCollectionStress();
