// The wave audio device, on SDL. The host's device is held only while a list plays, since its format is not known
// before. The list runs on SDL's audio thread: where it waits the output pauses, and no sample is lost or added.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "koda/semaphores.h"
#include "player.h"

namespace sonix {
namespace {

constexpr DeviceId kWaveDevice = 1;
constexpr int kLowestRate = 4000;
constexpr int kHighestRate = 48000;
constexpr uint16_t kBufferSamples = 512;

struct Device {
    std::span<const PlayListEntry> playList;
    int channels = 1;
    int samplesPerSecond = 11025;
    int bitsPerSample = 16;
};

constinit koda::Mutex lock;
constinit std::optional<Device> openDevice;  // Guarded by lock.

void ignoreComplaint(const char*, int, const char*, int, const char*, ...) {}

// Where there is no sound card, ALSA writes a page of complaints that our error code says in one number.
void silenceAlsa() {
    if (void* setHandler = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")) {
        reinterpret_cast<int (*)(decltype(&ignoreComplaint))>(setHandler)(ignoreComplaint);
    }
}

// The driver alone: SDL's general start-up would touch the events that Wisp's thread owns.
bool startDriver() {
    if (SDL_GetCurrentAudioDriver()) return true;
    silenceAlsa();
    return SDL_AudioInit(nullptr) == 0;
}

// The host's output, open and paused. SDL converts to whatever format the hardware needs.
class Output {
  public:
    Output(const Device& device, SDL_AudioCallback source, void* argument) {
        SDL_AudioSpec format{};
        format.freq = device.samplesPerSecond;
        format.format = device.bitsPerSample == 16 ? AUDIO_S16SYS : AUDIO_U8;
        format.channels = static_cast<uint8_t>(device.channels);
        format.samples = kBufferSamples;
        format.callback = source;
        format.userdata = argument;
        if (startDriver()) host_ = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
        if (!host_) error_ = std::strstr(SDL_GetError(), std::strerror(EBUSY)) ? kDeviceLocked : kDeviceNotFound;
    }
    ~Output() {
        if (host_) SDL_CloseAudioDevice(host_);
        SDL_TLSCleanup();  // SDL frees its error text by itself only on threads that it started
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Error error() const { return error_; }
    void start() { SDL_PauseAudioDevice(host_, 0); }
    bool lost() const { return SDL_GetAudioDeviceStatus(host_) == SDL_AUDIO_STOPPED; }

  private:
    SDL_AudioDeviceID host_ = 0;
    Error error_ = kOk;
};

struct Playback {
    Player player;
    uint8_t silence;
    koda::Event finished{};
};

void fillBuffer(void* argument, uint8_t* bytes, int count) {
    auto* playback = static_cast<Playback*>(argument);
    // Being asked again means that the host has taken the buffer in which the list ended.
    if (playback->player.result()) playback->finished.post();
    std::fill(bytes + playback->player.read({bytes, size_t(count)}), bytes + count, playback->silence);
}

Error setIf(bool acceptable, int& setting, int value) {
    if (acceptable) setting = value;
    return acceptable ? kOk : kOutOfRange;
}

bool isOpen(DeviceId device) { return device == kWaveDevice && openDevice; }

}  // namespace

const char* errorText(Error error) {
    switch (error) {
        case kOk: return "The command was carried out.";
        case kInvalidDeviceId: return "No open device has that id.";
        case kHardware: return "The audio device has failed.";
        case kInvalidDeviceName: return "There is no device of that type.";
        case kDeviceOpen: return "The device is open already.";
        case kOutOfRange: return "The device does not support that value.";
        case kDeviceLocked: return "Another program is using the device.";
        case kResourceNotAvailable: return "The device is short of resources.";
        case kInvalidPlayList: return "The play list is not valid.";
        case kDeviceNotFound: return "No audio device was found.";
    }
    return nullptr;
}

Error open(std::string_view type, std::span<const PlayListEntry> playList, DeviceId& device) {
    if (type != kWaveAudio) return kInvalidDeviceName;
    std::scoped_lock guard(lock);
    if (openDevice) return kDeviceOpen;
    if (Error error = Output(Device{}, nullptr, nullptr).error()) return error;
    openDevice = Device{playList};
    device = kWaveDevice;
    return kOk;
}

Error set(DeviceId device, Setting setting, int value) {
    std::scoped_lock guard(lock);
    if (!isOpen(device)) return kInvalidDeviceId;
    switch (setting) {
        case Setting::kChannels: return setIf(value == 1 || value == 2, openDevice->channels, value);
        case Setting::kBitsPerSample: return setIf(value == 8 || value == 16, openDevice->bitsPerSample, value);
        case Setting::kSamplesPerSecond:
            return setIf(value >= kLowestRate && value <= kHighestRate, openDevice->samplesPerSecond, value);
    }
    return kOutOfRange;
}

Error play(DeviceId device) {
    std::scoped_lock guard(lock);
    if (!isOpen(device)) return kInvalidDeviceId;
    Playback playback{Player(openDevice->playList), uint8_t(openDevice->bitsPerSample == 8 ? 0x80 : 0)};
    Output output(*openDevice, fillBuffer, &playback);
    if (output.error()) return output.error();
    output.start();
    playback.finished.wait();
    return output.lost() ? kHardware : *playback.player.result();
}

Error close(DeviceId device) {
    std::scoped_lock guard(lock);
    if (!isOpen(device)) return kInvalidDeviceId;
    openDevice.reset();
    return kOk;
}

}  // namespace sonix
