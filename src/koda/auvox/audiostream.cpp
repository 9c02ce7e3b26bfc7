// One sound's way to the device. A device thread opens the device, plays the ring's play list and closes the device;
// the writer converts sound into the ring meanwhile. The writer's side owns the stream and frees it, once the device
// thread has posted `semclosed`, which is the last thing that it touches.
#include "audiostream.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "conversion.h"
#include "getlong.h"
#include "koda/memory.h"
#include "koda/threads.h"
#include "ring.h"
#include "sys_api.h"

namespace {

constexpr size_t kDeviceThreadStack = 16 * 1024;
constexpr int kDefaultVolume = 50;

// Playing starts when so many slots are filled, or after this long.
constexpr size_t kSlotsBeforePlaying = 3;
constexpr uint32_t kLongestHoldBack = 15'000;

// A slot that has not been played after the budget is filled again all the same.
constexpr uint32_t kWaitSlice = 253;
constexpr uint32_t kSlotBudget = 10'000;

constexpr int kClosingPadMilliseconds = 10;
constexpr size_t kClosingFiller = 8;

struct Stream {
    // Set by the opener before the device thread starts.
    int prefrate = kSoundRate;
    bool diag = false;

    // Set by the device thread before it posts semopened.
    OpenResult opening = kCannotPlay;
    SampleFormat format;

    // The writer's own.
    int volume = kDefaultVolume;
    int64_t bytesgot = 0;
    size_t slotsFilled = 0;

    std::atomic<sonix::DeviceId> opendev = 0;  // 0 once the device has gone
    koda::Event semopened, semready, semclosed;
    Ring ring;
};

std::atomic<bool> badsys;
std::atomic<bool> reported;  // only the first failure to open is reported

constinit koda::Mutex streamLock;
Stream* stream;             // Guarded by streamLock.
int prefrate = kSoundRate;  // Guarded by streamLock.
bool retry = true;          // Guarded by streamLock. The last open did not fail for good.

// The lock lies inside the region, so no thread is ever stopped at the safe point while it holds it.
struct StreamAccess {
    BlockingRegion region;
    std::scoped_lock<koda::Mutex> guard{streamLock};
};

// ---- The device thread ----

void mcigeterr(const char* descrip, sonix::Error urc) {
    char unknown[40];
    std::snprintf(unknown, sizeof unknown, "Unknown error [rc=%d]", int(urc));
    const char* text = sonix::errorText(urc);
    std::fprintf(stderr, "Error [%d]: %s - %s\n", int(urc), descrip, text ? text : unknown);
    std::fflush(nullptr);
}

OpenResult explainOpenFailure(sonix::Error error) {
    const bool missing = error == sonix::kInvalidDeviceName || error == sonix::kDeviceNotFound;
    if (!missing && !reported.exchange(true)) mcigeterr("audioOpen failed", error);
    const bool busy =
        error == sonix::kDeviceOpen || error == sonix::kDeviceLocked || error == sonix::kResourceNotAvailable;
    return busy ? kBusy : kCannotPlay;
}

// Sets the first of the values that the device accepts.
bool negotiate(sonix::DeviceId device, sonix::Setting setting, std::initializer_list<int> values, int& accepted,
               const char* complaint) {
    sonix::Error error = sonix::kOk;
    for (int value : values) {
        error = sonix::set(device, setting, value);
        accepted = value;
        if (error == sonix::kOk) return true;
    }
    mcigeterr(complaint, error);
    return false;
}

bool negotiateFormat(sonix::DeviceId device, int rate, SampleFormat& format) {
    using enum sonix::Setting;
    const int otherRate = rate == kFastRate ? kSoundRate : kFastRate;
    return negotiate(device, kChannels, {1}, format.channels, "Cannot set channels") &&
           negotiate(device, kSamplesPerSecond, {rate, otherRate}, format.rate, "Cannot set samples/sec") &&
           negotiate(device, kBitsPerSample, {16, 8}, format.bitsper, "Cannot set 8 bits/sample");
}

OpenResult setUpDevice(Stream& s) {
    sonix::DeviceId device;
    if (sonix::Error error = sonix::open(sonix::kWaveAudio, s.ring.playList(), device))
        return explainOpenFailure(error);
    if (!negotiateFormat(device, s.prefrate, s.format)) {
        sonix::close(device);
        return kCannotPlay;
    }
    if (s.diag) std::printf("Audio opened: %dx%d [%dps]\n", s.format.channels, s.format.bitsper, s.format.rate);
    s.opendev = device;
    return kOpened;
}

void playAndClose(Stream& s) {
    s.semready.wait(kLongestHoldBack);
    if (sonix::Error error = sonix::play(s.opendev)) {
        mcigeterr("Cannot play", error);
    } else if (s.diag) {
        std::printf("Audio play completed OK\n");
    }
    if (sonix::Error error = sonix::close(s.opendev)) mcigeterr("audioClose failed", error);
    s.opendev = 0;
}

void devicethread(void* parm) {
    Stream& s = *static_cast<Stream*>(parm);
    s.opening = setUpDevice(s);
    s.semopened.post();
    if (s.opendev) playAndClose(s);
    s.semclosed.post();
}

// ---- The writer's side; all of it needs streamLock ----

int32_t setting(const char* variable) { return getlong(std::getenv(variable)); }

bool deviceIsOpen() { return stream && stream->opendev; }

void releaseStream() {
    if (stream) stream->semclosed.wait();
    koda::destroy(std::exchange(stream, nullptr));
}

bool startStream() {
    if (int32_t kilohertz = setting("JAVA_AUDIO_RATE"); kilohertz == 8 || kilohertz == 11) {
        prefrate = kilohertz == 8 ? kSoundRate : kFastRate;
    }
    koda::Owner<Stream> fresh(koda::create<Stream>());
    if (!fresh) return false;
    fresh->prefrate = prefrate;
    fresh->diag = setting("JAVA_AUDIO_DIAG") == 1;
    if (koda::startThread(devicethread, kDeviceThreadStack, fresh.get()) == koda::kNoThread) return false;
    stream = fresh.release();
    return true;
}

// False when the device went away.
bool waitForSlot() {
    for (uint32_t waited = 0; waited < kSlotBudget && deviceIsOpen(); waited += kWaitSlice) {
        if (stream->ring.waitUntilPlayed(kWaitSlice)) break;
    }
    return deviceIsOpen();
}

// Queues as much of the sound, or of the silence, as one slot holds. 0 when the device went away.
size_t fillSlot(const uint8_t* data, size_t count) {
    if (!waitForSlot()) return 0;
    const size_t taken = std::min(count, stream->format.soundFor(Ring::kSlotBytes));
    const size_t bytes = stream->format.bytesFor(taken);
    const size_t audible = data ? taken : 0;
    convertSound({data, audible}, stream->format, stream->volume, stream->ring.buffer().first(bytes));
    stream->ring.submit(bytes);
    stream->bytesgot += int64_t(audible);
    if (++stream->slotsFilled == kSlotsBeforePlaying) stream->semready.post();
    return taken;
}

// Three slots, so that even the shortest sound starts to play.
void queueEnd() {
    fillSlot(nullptr, stream->format.sampleSize() * size_t(stream->format.rate * kClosingPadMilliseconds / 1000));
    fillSlot(nullptr, kClosingFiller);
    fillSlot(nullptr, kClosingFiller);
    if (waitForSlot()) stream->ring.submitEnd();
}

}  // namespace

void setPlatformSuitable(bool suitable) { badsys = !suitable; }

OpenResult opendevice() {
    StreamAccess access;
    if (deviceIsOpen()) return kOpened;
    if (badsys) return kCannotPlay;
    releaseStream();
    if (!startStream()) {
        std::fputs("Unable to start Run thread", stderr);
        std::fflush(nullptr);
        return retry ? kBusy : kCannotPlay;
    }

    stream->semopened.wait();
    const OpenResult result = stream->opening;
    retry = result != kCannotPlay;
    if (result != kOpened) {
        releaseStream();
        return result;
    }
    if (int32_t volume = setting("JAVA_AUDIO_VOLUME"); volume >= 0 && volume <= kFullVolume) stream->volume = volume;
    if (stream->diag) std::printf("Volume=%d\n", stream->volume);
    return kOpened;
}

bool writebytes(const uint8_t* data, int64_t count) {
    if (count < 0) std::fprintf(stderr, "Audio: Negative writebytes %" PRId64 "\n", count);
    for (int64_t done = 0; done < count;) {
        if (badsys) return false;
        StreamAccess access;
        const size_t taken = fillSlot(data ? data + done : nullptr, size_t(count - done));
        if (taken == 0) return false;
        done += int64_t(taken);
    }
    return true;
}

void closedevice() {
    StreamAccess access;
    if (deviceIsOpen()) {
        queueEnd();
        if (stream->diag) std::printf("Waiting for Audio close\n");
        stream->semclosed.wait();
        if (stream->diag) std::printf("Audio closed [%" PRId64 " bytes received]\n", stream->bytesgot);
    }
    releaseStream();
}
