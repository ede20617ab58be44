#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "RecordingAudioOutput.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {

class LogCapture {
public:
    LogCapture() {
        previous_ = Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    ~LogCapture() { Log::SetSink(previous_); }
    std::vector<std::string> errors;

private:
    Log::Sink previous_;
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "audio-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

TEST(AudioClipTest, WavClipIsMeasuredAndOtherFilesAreReportedOnce) {
    TempFolder content;
    content.Write("sounds/Beep.wav", audiotest::SilentWav(0.5f));
    content.Write("sounds/Broken.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
    AudioClipLibrary library(content.Root());
    LogCapture log;

    auto beep = library.Get(AudioClipRef{"sounds/Beep.wav"});
    ASSERT_TRUE(beep);
    EXPECT_NEAR(beep->Length(), 0.5f, 1e-4f);
    EXPECT_EQ(beep->Name(), "sounds/Beep.wav");
    EXPECT_EQ(library.Get("sounds/Beep.wav"), beep);  // loaded once

    EXPECT_FALSE(library.Get("sounds/Broken.wav"));
    EXPECT_FALSE(library.Get("sounds/Missing.wav"));
    EXPECT_FALSE(library.Get("sounds/Broken.wav"));
    EXPECT_FALSE(library.Get(AudioClipRef{}));
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_NE(log.errors[0].find("sounds/Broken.wav"), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[1].find("sounds/Missing.wav"), std::string::npos) << log.errors[1];
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// The dummy driver: a real device that plays into nothing.
TEST(AudioDeviceTest, DummyDevicePlaysStopsAndTellsVoicesApart) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    auto output = SdlAudioOutput::Open(&error);
    ASSERT_TRUE(output) << error;
    // Long enough that it cannot end while the test looks at it.
    auto clip = audiotest::Clip("long", 30.0f);
    VoiceHandle first = output->Play(*clip, false, 1.0f, {});
    ASSERT_TRUE(first.IsValid());
    EXPECT_TRUE(output->IsPlaying(first));
    VoiceHandle second = output->Play(*clip, true, 0.5f, {});
    EXPECT_NE(first.channel, second.channel);
    output->Stop(first);
    EXPECT_FALSE(output->IsPlaying(first));
    EXPECT_TRUE(output->IsPlaying(second));
    output->Stop(second);

    // A handle whose voice ended does not control the next voice on its channel.
    VoiceHandle third = output->Play(*clip, false, 1.0f, {});
    EXPECT_EQ(third.channel, first.channel);
    EXPECT_FALSE(output->IsPlaying(first));
    output->Stop(first);
    EXPECT_TRUE(output->IsPlaying(third));
    EXPECT_FALSE(output->IsPlaying(VoiceHandle{}));
}

// A steady 440 Hz tone as 16-bit mono WAV.
std::vector<uint8_t> ToneWav(float seconds, uint32_t rate = 44100) {
    const uint32_t samples = uint32_t(seconds * float(rate));
    std::vector<uint8_t> data;
    data.reserve(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        const auto v = uint16_t(int16_t(16000 * std::sin(2 * 3.14159265 * 440 * double(i) / rate)));
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
    }
    return audiotest::MonoWav(data, 16, rate);
}

// What the disk driver writes, while the device plays in real time: the position effect pans
// and dims a placed voice, and a centred one sounds the same on both sides.
TEST(AudioDeviceTest, PlacedVoicesArePannedAndDimmedOnTheDevice) {
    TempFolder folder;
    const std::filesystem::path raw = folder.Root() / "out.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", raw.c_str());
    std::string error;
    auto output = SdlAudioOutput::Open(&error);
    ASSERT_TRUE(output) << error;
    std::string why;
    auto tone = AudioClip::FromWav(ToneWav(5.0f), "tone", &why);
    ASSERT_TRUE(tone) << why;

    struct Case {
        VoicePlacement placement;
        double leftOverRight;  // the level of the left channel against the right, roughly
        double level;          // of the louder side against a centred voice
    };
    const std::vector<Case> cases = {{{0, 0}, 1.0, 1.0}, {{90, 0}, 0.0, 1.0}, {{270, 0}, 1e9, 1.0}, {{0, 0.5f}, 1.0, 0.5}};
    // Where in the file each case's voice may sound: from where the file stood when it was
    // started to where it stood when it was stopped. A loaded machine shifts the voice inside
    // that span, so each case is measured at its loudest 0.2 s within it.
    std::vector<std::pair<size_t, size_t>> spans;
    auto WaitForBytes = [&](std::uintmax_t bytes) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::error_code ec;
        while (std::filesystem::file_size(raw, ec) < bytes && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::error_code ec;
    for (const Case& c : cases) {
        const std::uintmax_t at = std::filesystem::file_size(raw, ec);
        VoiceHandle v = output->Play(*tone, false, 1.0f, c.placement);
        ASSERT_TRUE(v.IsValid());
        WaitForBytes(at + 3 * 4096 + 44100 / 5 * 4 + 4096);
        output->Stop(v);
        spans.emplace_back(size_t(at), size_t(std::filesystem::file_size(raw, ec)));
    }
    output.reset();
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto Rms = [&](size_t from, int channel) {
        double sum = 0;
        size_t n = 0;
        for (size_t i = from / 4; i < from / 4 + 44100 / 5 && (i + 1) * 4 <= bytes.size(); ++i, ++n) {
            int16_t s;
            std::memcpy(&s, bytes.data() + i * 4 + size_t(channel) * 2, 2);
            sum += double(s) * s;
        }
        return n ? std::sqrt(sum / double(n)) : 0.0;
    };
    // Both sides of the loudest window of a span, stepping by one device buffer.
    auto Loudest = [&](const std::pair<size_t, size_t>& span) {
        std::pair<double, double> best{0, 0};
        for (size_t from = span.first; from + 44100 / 5 * 4 <= span.second; from += 4096) {
            const double left = Rms(from, 0), right = Rms(from, 1);
            if (std::max(left, right) > std::max(best.first, best.second)) best = {left, right};
        }
        return best;
    };
    const double centred = Loudest(spans[0]).first;
    ASSERT_GT(centred, 1000);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto [left, right] = Loudest(spans[i]);
        const Case& c = cases[i];
        if (c.leftOverRight == 1.0) EXPECT_NEAR(left / right, 1.0, 0.05);
        else if (c.leftOverRight < 1) EXPECT_LT(left, right * 0.2);
        else EXPECT_LT(right, left * 0.2);
        EXPECT_NEAR(std::max(left, right) / centred, c.level, 0.1);
    }
}

TEST(AudioDeviceTest, WithoutADeviceEverythingIsSilentAndSaidOnce) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    AudioDevice::Close();
    LogCapture log;
    EXPECT_FALSE(AudioDevice::Open());
    EXPECT_FALSE(AudioDevice::Open());
    EXPECT_FALSE(AudioDevice::IsOpen());
    EXPECT_EQ(log.errors.size(), 1u);

    auto clip = audiotest::Clip("shot");
    VoiceHandle v = AudioDevice::Output().Play(*clip, false, 1.0f, {});
    EXPECT_FALSE(v.IsValid());
    EXPECT_FALSE(AudioDevice::Output().IsPlaying(v));
}

}  // namespace
