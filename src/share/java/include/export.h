// Libraries export only what is marked.
#pragma once

// A function or a variable that other modules bind by its plain name.
#define VM_EXPORT extern "C" __attribute__((visibility("default")))
// A class, or an overloaded function, that native libraries use.
#define VM_VISIBLE __attribute__((visibility("default")))
