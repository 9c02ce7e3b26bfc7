// A library in vmcore's place that prints what it is handed. It ends when its standard input does, with status 42.
#include <cstdio>

#define EXPORT extern "C" [[gnu::visibility("default")]]

EXPORT int echoingMain(int argc, char** argv) __asm__("main");

EXPORT int java_putenv(const char* assignment) { return std::printf("put %s\n", assignment) > 0 ? 0 : -1; }

int echoingMain(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) std::printf("[%s]", argv[i]);
    std::printf("%s\n", argv[argc] ? " unterminated" : "");
    std::fflush(stdout);
    std::fputs("running\n", stderr);
    while (std::getchar() != EOF) continue;
    return 42;
}
