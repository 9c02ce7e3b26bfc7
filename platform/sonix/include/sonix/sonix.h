// Sonix, the media control interface, as far as its wave audio device goes. The device plays a play list on the
// host's default audio output. Every call returns when its work is done.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#pragma GCC visibility push(default)
namespace sonix {

enum Error : uint32_t {
    kOk = 0,
    kInvalidDeviceId = 5001,
    kHardware = 5006,
    kInvalidDeviceName = 5007,
    kDeviceOpen = 5009,
    kOutOfRange = 5026,
    kDeviceLocked = 5032,
    kResourceNotAvailable = 5037,
    kInvalidPlayList = 5110,
    kDeviceNotFound = 5134,
};

// Null when there is none for this code.
const char* errorText(Error error);

// Addresses among the operands are words, and so point into the low region.
enum Operation : uint32_t {
    kData = 0,           // one: samples; two: their size in bytes; three: how many of those bytes to pass over
    kBranch = 1,         // two: the index of the entry to go on with
    kExit = 5,           // playing ends
    kNop = 6,            // nothing happens
    kSemaphoreWait = 9,  // one: a koda::Event to wait for, which is then reset
    kSemaphorePost = 10  // one: a koda::Event to post
};

// An entry is read when its turn comes, so the owner of a list may change what lies behind a wait.
struct PlayListEntry {
    Operation operation;
    uint32_t one;
    uint32_t two;
    uint32_t three;
};

static_assert(sizeof(PlayListEntry) == 16);

using DeviceId = uint16_t;  // never 0

constexpr std::string_view kWaveAudio = "Waveaudio";

// A process can have the device open once at a time. The list must last until the device is closed.
Error open(std::string_view type, std::span<const PlayListEntry> playList, DeviceId& device);

// Samples of 8 bits are unsigned, those of 16 bits signed.
enum class Setting { kChannels, kSamplesPerSecond, kBitsPerSample };

Error set(DeviceId device, Setting setting, int value);

// Runs the list from its first entry until an exit has been reached and all before it has been heard.
Error play(DeviceId device);

Error close(DeviceId device);

}  // namespace sonix
#pragma GCC visibility pop
