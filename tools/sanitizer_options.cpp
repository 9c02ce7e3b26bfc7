// What the programs of a sanitized build tell their sanitizer. The environment can still say otherwise.

// The leak checker guesses the bounds of a loaded library's thread-local block from its address, and crashes when it
// guesses wrong. It finds those blocks anyway, as ordinary allocations.
extern "C" [[gnu::visibility("default")]] const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

// Long enough for the remaining threads to show a race with the exit; the default adds a second to every run.
extern "C" [[gnu::visibility("default")]] const char* __tsan_default_options() { return "atexit_sleep_ms=50"; }
