// What the headers and stubs that hdrgen writes rely on. A header made with -lp64 includes it.
//
// The stubs declare the natives with plainer types than the header does, so they need a source file of their own:
//
//     #include "native.h"
//
//     BEGIN_STUBS
//     #include "Particle.stubs"
//     END_STUBS
#pragma once

#include <cstddef>
#include <cstdint>

#include "exceptions.h"
#include "interpreter.h"
#include "javastring.h"

// Only stubs need exporting, which BEGIN_STUBS sees to. They reach for longs and doubles that are just 4-aligned.
#define _Export __attribute__((no_sanitize("alignment")))

// clang-format off
#define BEGIN_STUBS \
    _Pragma("GCC diagnostic push") \
    _Pragma("GCC diagnostic ignored \"-Wunused-parameter\"") \
    _Pragma("GCC visibility push(default)") \
    extern "C" {

#define END_STUBS \
    } \
    _Pragma("GCC visibility pop") \
    _Pragma("GCC diagnostic pop")
// clang-format on
