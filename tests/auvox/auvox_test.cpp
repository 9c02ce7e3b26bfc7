// The audio player from bytecode down to the samples that SDL's disk driver writes.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "support/programs.h"

namespace {

using namespace test;
using Samples = std::vector<int>;  // 0 is silence, whatever their size

// SDL fills whole buffers with silence before the play list runs and after it has ended.
constexpr size_t kHostBuffer = 512;

// Never silent: the lowest values of both signs are left out.
int soundByte(int index) { return index * 7 % 61 + index % 2 * 0x80; }

// open prints the answer of audioOpen, so the numbers in the expected reports come from there.
// sound computes the same bytes as soundByte, and the two formulas must change together: index 3
// gives 21 + 0x80 = 0x95 in both.
const std::string kMembers = R"(
    static AudioPlayer player
    static { new AudioPlayer dup push null call AudioPlayer.<init>(byte[]) put player }

    static void open() { get player call AudioPlayer.audioOpen println int }
    static void close() { get player call AudioPlayer.audioClose }
    static void write(int count) { get player load count call sound load count call AudioPlayer.audioWrite }

    static byte[] sound(int count) {
        load count newarray byte astore bytes
        for i 0 count { load bytes load i  load i push 7 imul push 61 imod  load i push 2 imod push 0x80 imul iadd bastore }
        load bytes areturn
    })";

std::string playing(int count) { return "call open push " + std::to_string(count) + " call write call close"; }

struct Format {
    int rate = 8000;
    int bits = 16;
    int volume = 50;
};

// Decodes one mu-law byte and scales it by the square of the volume, in 256ths. At volume 50 the
// factor is 64/256, so byte 0 becomes -32124 and then -8031. Bytes 0x7F and 0xFF decode to 0;
// soundByte never yields them.
int linear(int byte, int volume) {
    const int bits = ~byte & 0xFF;
    const int magnitude = (33 + 2 * (bits & 15)) * (4 << (bits >> 4 & 7)) - 132;
    return (bits & 0x80 ? -magnitude : magnitude) * (volume * volume * 256 / 10000) / 256;
}

Samples expectedSamples(int count, Format format = {}) {
    // Of every 11 samples at the fast rate: which of the 8 bytes each follows, and that byte's weight in eighths.
    constexpr std::pair<int, int> kBlends[] = {{0, 8}, {1, 5}, {2, 2}, {2, 8}, {3, 7}, {4, 4},
                                               {5, 1}, {5, 8}, {6, 6}, {7, 3}, {7, 8}};
    auto value = [&](int index) { return linear(soundByte(index), format.volume); };
    Samples samples;
    // At 11025 the integer quotient is 11, so 8 bytes make 11 samples: 4003 bytes give 5504, and
    // the last of these ends on byte 4002. At 8000 there is one sample a byte.
    for (int i = 0; i < count * (format.rate / 1000) / 8; ++i) {
        auto [offset, weight] = kBlends[i % 11];
        const int at = i / 11 * 8 + offset;
        const int sample = format.rate == 8000 ? value(i) : (weight * value(at) + (8 - weight) * value(at - 1)) / 8;
        // Adding 32768 + 128 rounds to the nearest step and keeps the dividend positive, so the
        // division rounds down for both signs: -8031 becomes 24865 / 256 - 128 = -31.
        samples.push_back(format.bits == 16 ? sample : (sample + 32896) / 256 - 128);
    }
    return samples;
}

// Splits a recording into leading silence, sound and trailing silence, counted in samples. Zeros
// inside the sound stay. expectedSamples trims nothing, so a sound to be compared must neither
// begin nor end with a 0.
struct Recording {
    Recording(const std::string& bytes, int bits) {
        for (size_t i = 0; i + bits / 8 <= bytes.size(); i += bits / 8) {
            sound.push_back(bits == 8 ? uint8_t(bytes[i]) - 128
                                      : int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
        }
        // Trailing zeros go first, so a recording that is silent throughout counts as
        // silenceAfter, with an empty sound and silenceBefore 0.
        for (; !sound.empty() && sound.back() == 0; sound.pop_back()) ++silenceAfter;
        silenceBefore = std::ranges::find_if(sound, [](int sample) { return sample != 0; }) - sound.begin();
        sound.erase(sound.begin(), sound.begin() + silenceBefore);
    }

    size_t silenceBefore = 0;
    Samples sound;
    size_t silenceAfter = 0;
};

class Audio : public testing::Test {
  protected:
    VmOptions options(const Strings& changes) const {
        Strings environment = {"SONIXBASE=.", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=1",
                               "SDL_DISKAUDIOFILE=" + scratch / "played"};
        for (const std::string& change : changes) {
            environment.push_back(change);
            if (change.starts_with("REFUSE")) environment.push_back("LIBPATH=" + buildDir() + "/test-modules/refusing");
        }
        return {.environment = environment, .directory = scratch.path()};
    }

    // The disk driver announces itself each time that it is opened.
    static std::string reportOf(Result result) {
        // The error text is taken out and rebuilt without the driver's lines. Output precedes
        // errors in the report, whatever the order in which they were written, and a nonzero
        // status adds "failed", so a matching report also proves a normal exit.
        std::istringstream lines(std::exchange(result.err, ""));
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("CRITICAL: ")) result.err += line + '\n';
        }
        return withoutCarriageReturns(result.out) + result.err + (result.status ? "failed" : "");
    }

    std::string play(const std::string& body, const Strings& changes = {}) const {
        return reportOf(runProgram(mainClass(body, kMembers), options(changes)));
    }

    Recording recording(int bits = 16) const { return {scratch.read("played"), bits}; }

    ScratchDir scratch;
};

TEST_F(Audio, PlaysEveryFormatAtEveryVolume) {
    // Settings out of range fall back to the defaults, as with volume 150 and rate 22.
    // REFUSE_VALUES hits whichever setting is given the number, so refusing 11025 and 16 leaves
    // 8000 at 8 bits.
    const std::pair<Strings, Format> cases[] = {
        {{}, {}},
        {{"JAVA_AUDIO_VOLUME=100"}, {8000, 16, 100}},
        {{"JAVA_AUDIO_VOLUME=150", "JAVA_AUDIO_RATE=22"}, {}},
        {{"JAVA_AUDIO_VOLUME=33", "JAVA_AUDIO_RATE=11"}, {11025, 16, 33}},
        {{"JAVA_AUDIO_RATE=11", "REFUSE_VALUES=11025 16"}, {8000, 8}},
        {{"JAVA_AUDIO_VOLUME=100", "REFUSE_VALUES=8000 16"}, {11025, 8, 100}},
    };
    for (const auto& [changes, format] : cases) {
        SCOPED_TRACE(testing::PrintToString(changes));
        EXPECT_EQ(play(playing(4003), changes), "1\n");
        EXPECT_EQ(recording(format.bits).sound, expectedSamples(4003, format));
    }
    play(playing(100), {"JAVA_AUDIO_VOLUME=0"});
    EXPECT_EQ(recording().sound, Samples());
}

TEST_F(Audio, SurroundsTheSoundWithSilence) {
    play("call open push 1 call write push 1 call write call close",
         {"JAVA_AUDIO_LEADIN=250", "JAVA_AUDIO_FOLLOW=3000"});
    EXPECT_GE(recording().silenceBefore, 2000u);
    // A lead-in of 250 ms is 2000 samples, or 3 * 512 + 464. SDL's own silence adds whole buffers,
    // so the remainder of 464 shows that the lead-in is exact.
    EXPECT_EQ(recording().silenceBefore % kHostBuffer, 2000 % kHostBuffer);
    EXPECT_EQ(recording().sound, Samples(2, linear(soundByte(0), 50)));
    EXPECT_GE(recording().silenceAfter, 24'000u);

    play(playing(1));
    EXPECT_EQ(recording().silenceBefore % kHostBuffer, 0u);
    EXPECT_GE(recording().silenceAfter, 800u);
}

TEST_F(Audio, ASoundLongerThanTheRingSurvivesCollections) {
    const std::string collector = R"(
        class Collector extends Thread {
            public void run() { again: push 20000 newarray byte pop call System.gc push 2 call Thread.sleep goto again }
        })";
    const std::string body =
        "create Collector dup push true call Thread.setDaemon call Thread.start " + playing(150'000);
    EXPECT_EQ(reportOf(runProgram(mainClass(body, kMembers) + collector, options({}))), "1\n");
    EXPECT_TRUE(recording().sound == expectedSamples(150'000));
}

// The driver writes into a pipe. Twice its reader stalls, for more than ten seconds in all.
TEST_F(Audio, ASlowDeviceLosesNothingOfALongWrite) {
    constexpr int kCount = 200'000;
    mkfifo((scratch / "played").c_str(), 0600);
    // Opened for both directions, the pipe does not wait here for a writer, and the reader meets
    // no end of file when the driver closes its end.
    const int pipe = open((scratch / "played").c_str(), O_RDWR);
    std::string played;
    std::thread reader([&] {
        int stalls = 0;
        char bytes[4096];
        while (!played.ends_with("the end")) {
            played.append(bytes, read(pipe, bytes, sizeof bytes));
            if (stalls < 2 && played.size() > 100'000u + 50'000 * stalls) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5600));
                ++stalls;
            }
        }
        played.resize(played.size() - std::strlen("the end"));
    });
    // This has to stay an EXPECT: an assertion that returned here would destroy a thread that is
    // still joinable, which terminates the program.
    EXPECT_EQ(play(playing(kCount)), "1\n");
    // Releases the reader, which would otherwise block in read for good. It must follow the run,
    // so that the marker comes after the last sample.
    writeFile(scratch / "played", "the end");
    reader.join();
    close(pipe);
    EXPECT_TRUE(Recording(played, 16).sound == expectedSamples(kCount));
}

TEST_F(Audio, ChecksItsArgumentsAndCanReportItsProgress) {
    // The first line uses a player that is not open yet, and prints nothing. Later a count of -1
    // adds nothing, and a count of 1000 is cut to the 5 bytes of the array, hence the 5 bytes
    // received.
    const std::string body = R"(
        push 9 call write call close
        call open call open
        try { get player push null push 0 call AudioPlayer.audioWrite } catch NullPointerException { pop println "null" }
        get player push 5 call sound push -1 call AudioPlayer.audioWrite
        get player push 5 call sound push 1000 call AudioPlayer.audioWrite
        call close call close)";
    EXPECT_EQ(play(body, {"JAVA_AUDIO_DIAG=1", "JAVA_AUDIO_RATE=11", "REFUSE_VALUES=11025"}),
              "Audio opened: 1x16 [8000ps]\nVolume=50\n1\n1\nnull\nWaiting for Audio close\nAudio play completed OK\n"
              "Audio closed [5 bytes received]\n");
    EXPECT_EQ(recording().sound, expectedSamples(5));
}

TEST_F(Audio, AnswersForDevicesThatAreMissingBusyOrFaulty) {
    const std::string unsupported = " - The device does not support that value.\n";
    auto twice = [](const std::string& text) { return text + text; };
    // Each program opens, writes and closes twice, and its report has the answers of audioOpen
    // before the errors. Some refusals bring no message: of 5009 and 5037 just the first is
    // reported, of 5007 and 7 just the second.
    const std::pair<std::string, std::string> cases[] = {
        {"JAVA_DISABLE_SOUND=", "1\n1\n"},
        {"SONIXBASE", "-1\n-1\nSONIXBASE not found (Sonix not installed?)\n"},
        {"SDL_AUDIODRIVER=none", "-1\n-1\n"},
        {"REFUSE_OPEN=5009 5037", "0\n0\nError [5009]: audioOpen failed - The device is open already.\n"},
        {"REFUSE_OPEN=5007 7", "-1\n-1\nError [7]: audioOpen failed - Unknown error [rc=7]\n"},
        {"REFUSE_VALUES=1", "-1\n-1\n" + twice("Error [5026]: Cannot set channels" + unsupported)},
        {"REFUSE_VALUES=8000 11025", "-1\n-1\n" + twice("Error [5026]: Cannot set samples/sec" + unsupported)},
        {"REFUSE_VALUES=8 16", "-1\n-1\n" + twice("Error [5026]: Cannot set 8 bits/sample" + unsupported)},
        {"REFUSE_PLAY=5006", "1\n1\n" + twice("Error [5006]: Cannot play - The audio device has failed.\n")},
        {"REFUSE_CLOSE=5006", "1\n1\n" + twice("Error [5006]: audioClose failed - The audio device has failed.\n")},
        {"REFUSE_OPEN=5032 0", "0\n1\nError [5032]: audioOpen failed - Another program is using the device.\n"},
    };
    for (const auto& [change, report] : cases)
        EXPECT_EQ(play(twice(playing(50'000) + ' '), {change}), report) << change;
    // Reads the recording of the last case, so that case must stay last: its first open is refused
    // and its second accepted, which leaves one sound of 50,000 bytes.
    EXPECT_TRUE(recording().sound == expectedSamples(50'000)) << "after the device was busy";
}

TEST_F(Audio, TheEndOfTheProgramPlaysWhatIsQueuedButWaitsForNoDaemon) {
    EXPECT_EQ(play("call open push 300 call write"), "1\n");
    EXPECT_EQ(recording().sound, expectedSamples(300));

    const std::string endless = R"(
        class Endless extends Thread { public void run() { again: push 90000 call Main.write goto again } })";
    const std::string body =
        "call open create Endless dup push true call Thread.setDaemon call Thread.start "
        "push 50000 call write";
    // That the program ends at all is the point; how much of the two sounds was played is left
    // open.
    EXPECT_EQ(reportOf(runProgram(mainClass(body, kMembers) + endless, options({}))), "1\n");
}

TEST_F(Audio, TheTuneBeginsWithItsFirstNote) {
    EXPECT_EQ(reportOf(run({.arguments = {programPath("vmrun"), "Tune"},
                            .environment = options({}).environment,
                            .directory = examplesDir()})),
              "");
    const Samples sound = recording().sound;
    ASSERT_GT(sound.size(), 48'000u);
    for (int i = 0; i < 3000; ++i) {
        // A decaying sine at 8000 samples a second. Its value at age 0 is 0 and is trimmed away as
        // silence, so sound[0] has age 1.
        const double age = i + 1, exact = 7500 * std::sin(age * 2 * M_PI * 659.254 / 8000) * std::exp(-age / 900);
        // The tolerance grows with the amplitude because mu-law steps do: about 478 near 7500, 10
        // near 0.
        ASSERT_NEAR(sound[i], exact, 10 + std::abs(exact) / 16) << i;
    }
}

}  // namespace
