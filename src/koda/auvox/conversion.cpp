// Mu-law expansion, volume and resampling, in integers only.
#include "conversion.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// G.711: the byte, inverted, holds a sign, three bits of exponent and four of mantissa.
constexpr std::array<int16_t, 256> ulaw2lin = [] {
    constexpr int kBias = 0x84;
    std::array<int16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const int bits = ~byte;
        const int magnitude = ((((bits & 0x0F) << 3) + kBias) << (bits >> 4 & 7)) - kBias;
        table[byte] = int16_t(bits & 0x80 ? -magnitude : magnitude);
    }
    return table;
}();

constexpr int kUnitGain = 256;
constexpr int kWholeSample = 8;         // an output sample, in the units of SampleFormat::step()
constexpr int kUnsignedOffset = 32896;  // to the middle of the range, and half a step for rounding
constexpr uint8_t kUnsignedSilence = 128;

uint8_t* storeSample(uint8_t* out, int sample, int bitsper) {
    if (bitsper == 8) {
        *out = uint8_t((sample + kUnsignedOffset) / 256);
        return out + 1;
    }
    const auto word = int16_t(sample);
    std::memcpy(out, &word, sizeof word);
    return out + sizeof word;
}

}  // namespace

void convertSound(std::span<const uint8_t> sound, SampleFormat format, int volume, std::span<uint8_t> samples) {
    // Loudness follows the square of the setting.
    const int gain = volume * kUnitGain * volume / (kFullVolume * kFullVolume);
    uint8_t* out = samples.data();
    int previous = 0;
    int carry = 0;  // the share of the previous value in the next sample
    for (uint8_t byte : sound) {
        const int current = ulaw2lin[byte] * gain / kUnitGain;
        int left = format.step();
        for (; left + carry >= kWholeSample; carry = 0) {
            const int share = kWholeSample - carry;
            out = storeSample(out, (share * current + carry * previous) / kWholeSample, format.bitsper);
            left -= share;
        }
        carry = left;
        previous = current;
    }
    std::fill(out, samples.data() + samples.size(), format.bitsper == 8 ? kUnsignedSilence : 0);
}
