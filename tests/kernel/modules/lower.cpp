// A module that another one needs.
extern "C" [[gnu::visibility("default")]] int lowerValue() { return 20; }
