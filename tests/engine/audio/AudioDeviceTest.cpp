#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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
