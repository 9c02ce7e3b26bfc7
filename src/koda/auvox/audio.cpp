// The natives of browser.audio.AudioPlayer, and the library's entry. A process has one player.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audiostream.h"
#include "conversion.h"
#include "dll_main.h"
#include "getlong.h"
#include "koda/process.h"
#include "objects.h"
#include "stubs.h"

struct Hbrowser_audio_AudioPlayer;

namespace {

// The last version of Koda before Brio.
constexpr koda::Version kTooOld = {20, 11};
constexpr int32_t kDefaultFollow = 100;

// Milliseconds of silence before and after a sound.
std::atomic<int32_t> leadin, follow;
std::atomic<int64_t> bytesgot;  // since audioOpen

void writeSilence(int32_t milliseconds) {
    if (milliseconds > 0) writebytes(nullptr, int64_t{milliseconds} * kSoundRate / 1000);
}

bool checkPlatform() {
    if (!std::getenv("SONIXBASE")) {
        std::fputs("SONIXBASE not found (Sonix not installed?)\n", stderr);
        return false;
    }
    koda::Version version;
    if (koda::Status status = koda::systemVersion(version)) {
        std::printf("PLIM failed RC=%d\n", status);
    } else if (version.major <= kTooOld.major && version.minor <= kTooOld.minor) {
        std::fputs("Java audio player requires Brio\n", stderr);
        return false;
    }
    return true;
}

int32_t browser_audio_AudioPlayer_audioOpen(Hbrowser_audio_AudioPlayer*) {
    bytesgot = 0;
    if (std::getenv("JAVA_DISABLE_SOUND")) return kOpened;
    leadin = getlong(std::getenv("JAVA_AUDIO_LEADIN"));
    follow = getlong(std::getenv("JAVA_AUDIO_FOLLOW"));
    return opendevice();
}

void browser_audio_AudioPlayer_audioWrite(Hbrowser_audio_AudioPlayer*, HArrayOfByte* data, int32_t count) {
    const auto bytes = requireBytes(data);
    count = bytes ? std::min(count, int32_t(bytes->size())) : 0;
    if (count <= 0) return;
    // A copy, since the collector may move the array while the writer waits.
    const std::vector<uint8_t> sound(bytes->begin(), bytes->begin() + count);
    if (bytesgot.fetch_add(count) == 0) writeSilence(leadin);
    writebytes(sound.data(), count);
}

void browser_audio_AudioPlayer_audioClose(Hbrowser_audio_AudioPlayer*) {
    if (bytesgot > 0) writeSilence(follow == kNotANumber ? kDefaultFollow : follow.load());
    closedevice();
}

}  // namespace

DEFINE_STUB(browser_audio_AudioPlayer_audioOpen, kInstance)
DEFINE_STUB(browser_audio_AudioPlayer_audioWrite, kInstance)
DEFINE_STUB(browser_audio_AudioPlayer_audioClose, kInstance)

int DllMain(koda::ModuleHandle, uint32_t reason) {
    if (reason == kAttach) {
        const bool suitable = checkPlatform();
        setPlatformSuitable(suitable);
        return suitable;
    }
    if (reason == kDetach) {
        // A daemon thread may still be writing, and must neither hold up the close nor open the device again.
        setPlatformSuitable(false);
        closedevice();
    }
    return 1;
}
