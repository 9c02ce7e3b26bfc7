// The natives of java.lang.Exception.
#include <cstdio>

#include "natives.h"
#include "support.h"
#include "utf.h"

namespace {

// Records and prints the backtrace that an exception carries as code addresses. fillInStackTrace
// has them stored in the object; printStackTrace later turns those that are not null into
// positions, one to a line. Both first require an instance of java/lang/Exception.
constexpr int kClassNameSize = 128;
constexpr int kPositionSize = 100;

}  // namespace

void java_lang_Exception_printStackTrace(Hjava_lang_Exception* self) {
    if (!requireInstance(self, "java/lang/Exception")) return;
    const Classjava_lang_Exception fields = *unhand(self);
    char name[kClassNameSize];
    std::fputs(classname2string(obj_classblock(self)->name, name, sizeof name), stdout);
    if (fields.detailMessage) {
        std::fputc(' ', stdout);
        // Empties the buffer first, so the class name precedes the message even if that is written
        // past stdio.
        std::fflush(stdout);
        javaStringPrint(fields.detailMessage);
    }
    for (const uint8_t* pc : fields.backtrace) {
        if (!pc) continue;
        char position[kPositionSize];
        pc2string(pc, nullptr, position, std::end(position));
        std::printf("\n\tat %s", position);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Hjava_lang_Exception* java_lang_Exception_fillInStackTrace(Hjava_lang_Exception* self) {
    if (requireInstance(self, "java/lang/Exception")) _fillInStackTrace(unhand(self)->backtrace, EE());
    return self;
}
