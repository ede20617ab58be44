// The game's own sounds as content: what the templates and scenes name exists in the form the
// mixer plays, the music is long enough and loops without a click, and every button clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Audio/Scripts/ButtonClickedSoundPlayer.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/RecordingAudioOutput.h"
#include "Help Instruments/HelpInstruments.h"
#include "engine/core/AppPaths.h"
#include "engine/ui/Button.h"
#include "src/BattleTestWorld.h"

namespace {

struct Wav {
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;
    double Seconds() const { return rate ? double(samples.size()) / rate : 0; }
    double Rms(size_t from, size_t count) const {
        double sum = 0;
        for (size_t i = from; i < from + count; ++i) sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(count)) / 32768.0;
    }
};

// The generator writes the plain 44-byte header of 16-bit PCM.
Wav Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav w;
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return w;
    auto u16 = [&](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
    w.format = u16(20);
    w.channels = u16(22);
    w.rate = u32(24);
    w.bits = u16(34);
    const size_t bytes = std::min<size_t>(u32(40), b.size() - 44);
    w.samples.resize(bytes / 2);
    for (size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = int16_t(u16(44 + 2 * i));
    return w;
}

TEST(GameSoundsTest, EachSoundIsMonoPcmOfItsKindsLength) {
    struct Case {
        const char* file;
        double minSeconds, maxSeconds;
    };
    const std::filesystem::path sounds = eng::AppPaths::ContentDir() / "sounds";
    double totalBytes = 0;
    for (Case c : {Case{"RifleShot.wav", 0.5, 2}, Case{"MachineGunShot.wav", 0.2, 1}, Case{"CannonShot.wav", 1, 4},
                   Case{"HowitzerShot.wav", 1, 4}, Case{"BulletImpact.wav", 0.1, 0.6}, Case{"ArmourPiercingHit.wav", 0.5, 3},
                   Case{"HighExplosiveBlast.wav", 1, 4}, Case{"InfantryDeath.wav", 0.4, 2},
                   Case{"VehicleDeath.wav", 1, 5}, Case{"StructureDeath.wav", 1, 5}, Case{"Click.wav", 0.02, 0.2},
                   Case{"MenuTheme.wav", 30, 90}, Case{"BattleTheme.wav", 30, 90}}) {
        SCOPED_TRACE(c.file);
        const Wav w = Read(sounds / c.file);
        ASSERT_EQ(w.format, 1) << "not PCM";
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_TRUE(w.rate == 44100 || w.rate == 48000) << w.rate;
        EXPECT_GE(w.Seconds(), c.minSeconds);
        EXPECT_LE(w.Seconds(), c.maxSeconds);
        int peak = 0;
        for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000) << "too quiet to be heard";
        EXPECT_LT(peak, 32767) << "clipped";
        totalBytes += double(std::filesystem::file_size(sounds / c.file));
    }
    EXPECT_LT(totalBytes, 8e6) << "a few megabytes for the whole set";
}

// A piece that ends is followed by the next (maybe itself) a frame later: both ends must be at
// rest, or the seam clicks.
TEST(GameSoundsTest, MusicBeginsAndEndsAtRest) {
    for (const char* file : {"MenuTheme.wav", "BattleTheme.wav"}) {
        SCOPED_TRACE(file);
        const Wav w = Read(eng::AppPaths::ContentDir() / "sounds" / file);
        ASSERT_GT(w.samples.size(), w.rate);
        EXPECT_LE(std::abs(int(w.samples.front())), 16);
        EXPECT_LE(std::abs(int(w.samples.back())), 16);
        // The last 20 ms fade out from a quiet phrase end, well below the piece's own level.
        const size_t edge = w.rate / 50;
        const double whole = w.Rms(0, w.samples.size());
        EXPECT_LT(w.Rms(w.samples.size() - edge, edge), whole * 0.2);
        // No sample-to-sample jump across the seam bigger than the piece makes anywhere.
        EXPECT_LT(std::abs(int(w.samples.back()) - int(w.samples.front())), 64);
    }
}

// An impact or a blast is a flash and a sound in one: it must not go with the flash, which would
// cut its sound off, and must go once both are over.
TEST(GameSoundsTest, AnEffectThatFlashesAndSoundsLastsUntilItsSoundHasPlayed) {
    auto recording = std::make_unique<audiotest::RecordingAudioOutput>();
    audiotest::RecordingAudioOutput& output = *recording;
    eng::AudioDevice::SetOutput(std::move(recording));
    {
        BattleTestWorld w;
        w.SetPlaying(true);
        eng::Entity blast = w.em.Instantiate(w.Template("effects/HighExplosiveBlast"));  // 0.35 s flash, 3 s sound
        int frames = 0;
        while (w.em.Exists(blast) && frames < 600) {
            w.Step();
            ++frames;
            if (frames == 60) EXPECT_EQ(output.Playing(), 1) << "the blast is cut off with its flash";
        }
        EXPECT_FALSE(w.em.Exists(blast));
        EXPECT_NEAR(frames * BattleTestWorld::Frame, 3.0, 0.1);
    }  // the world, and its sound sources, before the output they play on
    eng::AudioDevice::SetOutput(nullptr);
}

TEST(GameSoundsTest, EveryButtonOfTheScenesAndTemplatesPlaysTheClick) {
    BattleTestWorld w;
    RegisterHelpInstrumentsScripts(w.scripts);  // the icon studio's
    std::vector<std::string> silent;
    auto Check = [&](const eng::GameObject& root, const std::string& where) {
        for (eng::Button* b : root.GetScriptsInChildren<eng::Button>(true))
            if (!b->GetGameObject().GetScript<ButtonClickedSoundPlayer>()) silent.push_back(where + ": " + b->GetGameObject().name);
    };
    for (const eng::GameObject* t : w.content->Templates()) {
        const std::string name(w.content->TemplateName(*t));
        if (name.rfind("test/", 0) != 0) Check(*t, name);
    }
    for (const auto& name : w.content->SceneNames()) {
        std::vector<eng::ContentError> errors;
        std::unique_ptr<eng::Scene> scene = w.content->LoadScene(name, errors);
        ASSERT_TRUE(scene) << name << ": " << (errors.empty() ? "" : errors.front().ToString());
        for (const auto& root : scene->Roots()) Check(*root, name);
    }
    EXPECT_TRUE(silent.empty()) << ::testing::PrintToString(silent);
}

}  // namespace
