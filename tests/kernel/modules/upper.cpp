// A module that needs another.
extern "C" int lowerValue();
extern "C" [[gnu::visibility("default")]] int upperValue() { return lowerValue() + 1; }
