// Sonix's own checks. What it plays is tested through auvox.
#include "sonix/sonix.h"

#include <gtest/gtest.h>

namespace {

using namespace sonix;

TEST(Sonix, RefusesWhatItCannotDo) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    PlayListEntry list[] = {{kBranch, 0, 2}, {Operation(77)}, {kExit}};
    DeviceId device, second;
    EXPECT_EQ(open("Videodisc", list, device), kInvalidDeviceName);
    ASSERT_EQ(open(kWaveAudio, list, device), kOk);
    EXPECT_EQ(open(kWaveAudio, list, second), kDeviceOpen);
    EXPECT_EQ(set(device, Setting::kBitsPerSample, 12), kOutOfRange);
    // Entry 0 branches to the entry in its field two: 2 is the exit, 1 holds an unknown operation,
    // and 3 lies one past the end. Changing the list after open has an effect, since play answers
    // for it.
    for (auto [target, result] : {std::pair{2u, kOk}, {1u, kInvalidPlayList}, {3u, kInvalidPlayList}}) {
        list[0].two = target;
        EXPECT_EQ(play(device), result);
    }
    EXPECT_EQ(close(device), kOk);
    EXPECT_EQ(play(device), kInvalidDeviceId);
}

}  // namespace
