// The four destinations: the trace file, standard output, standard error and the viewer's pipe.
#include "destinations.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine.h"
#include "koda/files.h"
#include "koda/ipc.h"
#include "koda/process.h"
#include "koda/threads.h"

namespace {

enum Destination : uint32_t { kFile = 1, kStandardOutput = 2, kStandardError = 4, kPipe = 8 };

constexpr std::pair<Destination, const char*> kDestinationNames[] = {
    {kFile, "file"}, {kStandardOutput, "stdout"}, {kStandardError, "stderr"}, {kPipe, "pipe"}};

constexpr int kAlarmTones = 3;
constexpr uint32_t kAlarmHertz = 2048;
constexpr uint32_t kAlarmTone = 500;  // milliseconds
constexpr uint32_t kAlarmGap = 250;

// All guarded by the trace lock.
uint32_t opdest;  // the open destinations
FILE* vixFile;
koda::PipeHandle hpipe;

uint32_t wantedDestinations() {
    uint32_t wanted = 0;
    if (const char* names = std::getenv("VIXTRACE_DESTINATION")) {
        for (auto [destination, name] : kDestinationNames) {
            if (std::strstr(names, name)) wanted |= destination;
        }
    }
    return wanted ? wanted : kFile;
}

// The name is easy to guess, and the directory may be a shared one: never write into what is already there.
FILE* createPrivateFile(std::string_view name) {
    koda::removeFile(name);
    int descriptor = koda::openFile(name, O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "w");
    if (descriptor >= 0 && !file) close(descriptor);
    return file;
}

bool connectPipe() {
    const char* spy = std::getenv("VIXTRACE_SPY_NAME");
    if (!spy) {
        std::printf("\nVIXTRACE_SPY_NAME not specified\n");
        return false;
    }
    const char* server = std::getenv("VIXTRACE_SPY_SERVER");
    char* text;
    if (asprintf(&text, "%s%s\\PIPE\\%s", server ? "\\\\" : "", server ? server : "", spy) < 0) {
        std::printf("\nUnable to obtain memory, pipe output will be ignored\n");
        return false;
    }
    std::unique_ptr<char, void (*)(void*)> name(text, std::free);
    koda::Status status = koda::openPipe(name.get(), hpipe);
    if (status != koda::kOk) std::printf("\nUnable to connect to pipe '%s', rc=%d\n", name.get(), status);
    return status == koda::kOk;
}

bool writeStream(FILE* stream, std::string_view line) {
    return std::fwrite(line.data(), 1, line.size(), stream) == line.size() &&
           (shrmem->enabled_flush != 1 || std::fflush(stream) == 0);
}

void writePipe(std::string_view line) {
    size_t written;
    if (koda::writePipe(hpipe, line, written) == koda::kOk && written == line.size()) return;
    for (int tone = 0; tone < kAlarmTones; ++tone) {
        if (tone > 0) koda::sleep(kAlarmGap);
        koda::soundTone(kAlarmHertz, kAlarmTone);
    }
    std::printf("Error writing to pipe\n");
    koda::closePipe(hpipe);
    opdest &= ~kPipe;
}

}  // namespace

bool openDestinations(std::string_view fileName) {
    opdest = wantedDestinations();
    const bool fileFailed = (opdest & kFile) && !(vixFile = createPrivateFile(fileName));
    if (fileFailed) opdest &= ~kFile;
    if ((opdest & kPipe) && !connectPipe()) opdest &= ~kPipe;
    return !fileFailed;
}

bool anyDestinationOpen() { return opdest != 0; }

bool WriteRecord(Line record) {
    const std::string_view line = record.terminated();
    const bool filed = !(opdest & kFile) || writeStream(vixFile, line);
    if (opdest & kStandardOutput) writeStream(stdout, line);
    if (opdest & kStandardError) writeStream(stderr, line);
    if (opdest & kPipe) writePipe(line);
    return filed;
}

void closeDestinations() {
    if (opdest & kFile) std::fclose(vixFile);
    if (opdest & kPipe) {
        koda::flushPipe(hpipe);
        koda::closePipe(hpipe);
    }
    opdest = 0;
}
