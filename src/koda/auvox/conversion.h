// From mu-law sound, 8000 bytes a second, to the samples that the device takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

constexpr int kSoundRate = 8000;
constexpr int kFastRate = 11025;
constexpr int kFullVolume = 100;

struct SampleFormat {
    int rate = kSoundRate;  // or kFastRate
    int channels = 1;
    int bitsper = 16;  // or 8

    size_t sampleSize() const { return size_t(channels * bitsper / 8); }
    // Samples for every 8 sound bytes.
    int step() const { return rate / 1000; }

    // The bytes that so much sound becomes, and the sound that fills so many bytes.
    size_t bytesFor(size_t soundBytes) const { return soundBytes * step() / 8 * sampleSize(); }
    size_t soundFor(size_t bytes) const { return bytes / sampleSize() * 8 / step(); }
};

// Converts the sound, of which there may be none, and fills the rest of `samples` with silence.
void convertSound(std::span<const uint8_t> sound, SampleFormat format, int volume, std::span<uint8_t> samples);
