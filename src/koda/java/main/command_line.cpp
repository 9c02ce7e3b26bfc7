// The command line of the virtual machine.
#include "command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "interpreter.h"
#include "koda/paths.h"
#include "options.h"
#include "profiler.h"

namespace {

// Words are read up to the first one without a dash, which is the class name; what follows it
// belongs to the Java program. Many switches act at once on global settings, and the rest are kept
// in the CommandLine that is returned. Help and errors print the usage and return an exit status
// in that result, leaving it to the caller to stop; settings made by earlier words stay as they
// are.
constexpr int32_t kSmallestSize = 1001;

const char* progname = "";

// A number with an optional k or m. -1 when the text is none, or the number does not fit.
int32_t atomi(std::string_view text) {
    int64_t value = 0, factor = 1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
        } else if (c == 'k' || c == 'K') {
            factor = 1024;
        } else if (c == 'm' || c == 'M') {
            factor = 1024 * 1024;
        } else {
            return -1;
        }
        // Tested after every character, so that a long row of digits is given up before it could
        // overflow the 64-bit value.
        if (value > INT32_MAX) return -1;
    }
    // The product is formed in 64 bits: 2047m is 2146435072 and fits, while 2048m is 2147483648,
    // one too many.
    return value * factor > INT32_MAX ? -1 : static_cast<int32_t>(value * factor);
}

bool takeSize(std::string_view word, std::string_view option, int32_t& size) {
    // Another option, a malformed number and one that is too large all become -1, which the single
    // comparison below refuses along with small sizes. An empty number counts as 0 and is refused
    // too. So -ss1000 fails and -ss1k, which is 1024, passes; on failure size keeps its old value.
    const int32_t value = word.starts_with(option) ? atomi(word.substr(option.size())) : -1;
    if (value >= kSmallestSize) size = value;
    return value >= kSmallestSize;
}

// False when the word is no option that stands alone.
bool takeSwitch(std::string_view word, CommandLine& line) {
    if (word == "-t") {
        ++trace;
    } else if (word == "-v" || word == "-verbose") {
        ++verbose;
    } else if (word == "-noasyncgc") {
        ++noasyncgc;
    } else if (word == "-verbosegc") {
        ++verbosegc;
    } else if (word == "-prof") {
        // The dump is left to the normal end of the program, when the profile is complete.
        std::atexit(java_mon_dump);
        javamon(1);
    } else if (word == "-cs" || word == "-checksource") {
        SkipSourceChecks = 0;
    } else if (word == "-pressEnter") {
        line.pressEnter = true;
    } else if (word == "-diag") {
        diag = 1;
    } else {
        // A size that is refused also ends up as false, so the caller reports it as an illegal
        // argument just like an unknown word.
        return takeSize(word, "-ss", ProcStackSize) || takeSize(word, "-ms", line.heapSize);
    }
    return true;
}

// Sources are checked by a program whose name ends in 'k', before any "_g".
bool checksSources(std::string_view program) {
    // With the suffix gone, a name ending in k_g counts as one ending in k.
    if (program.ends_with("_g")) program.remove_suffix(2);
    return program.ends_with('k');
}

CommandLine endWithUsage(CommandLine line, int status) {
    usage();
    line.exitStatus = status;
    return line;
}

}  // namespace

CommandLine parseCommandLine(std::span<char*> words) {
    CommandLine line;
    const char* program = words.empty() ? "" : words[0];
    // Only a default taken from the program's name: it is set before the words are read, so that
    // -cs can still turn the checks on.
    SkipSourceChecks = !checksSources(program);
    // Keeps a pointer and not a copy, so the text of the first word must outlive any later call of
    // usage().
    progname = koda::fileNameOf(program).data();

    for (size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (!word.starts_with('-')) {
            line.className = words[i];
            // Empty when the class name is the last word. Words with a dash in here are not
            // examined.
            line.arguments = words.subspan(i + 1);
            break;
        }
        if (word == "-h" || word == "-help" || word.starts_with("-?")) return endWithUsage(line, EXIT_SUCCESS);
        if (word == "-classpath") {
            // Steps on to the value, which is taken as it is, even if it begins with a dash.
            if (++i == words.size()) {
                std::fputs("-classpath requires class path specification\n", stderr);
                return endWithUsage(line, EXIT_FAILURE);
            }
            setVariable("CLASSPATH", words[i]);
        } else if (!takeSwitch(word, line)) {
            std::fprintf(stderr, "%s: illegal argument\n", words[i]);
            return endWithUsage(line, EXIT_FAILURE);
        }
    }
    return line;
}

void usage() {
    std::fprintf(stderr,
                 "Usage: %s [-options] filename\n"
                 "\n"
                 "where options include:\n"
                 "    -help             print out this message\n"
                 "    -t                turn on tracking\n"
                 "    -v -verbose       turn on verbose mode\n"
                 "    -noasyncgc        don't allow asynchronous gc's\n"
                 "    -verbosegc        print a message when GCs occur\n"
                 "    -cs -checksource  don't check if source is newer when loading class\n"
                 "    -ss<number>       set the stack size of a process\n"
                 "    -ms<number>       set the memory pool size\n"
                 "    -l<number>        set the logging level\n"
                 "    -prof             output profiling data to .\\java.prof\n"
                 "    -classpath <directories separated by semi-colons>\n"
                 "                      list directories in which to look for classes\n",
                 progname);
}
