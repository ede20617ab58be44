// What the game sounds like, read back from SDL's disk audio driver: the mixed output of a real
// sound device written to a file (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE). The device plays in
// real time, so each frame waits until the device has written that frame's share of sound;
// then what the file holds after a frame is what the game had playing by then.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../engine/audio/RecordingAudioOutput.h"
#include "Audio/Scripts/AudioMixerManager.h"
#include "BattleSession.h"
#include "Combat/DeadTag.h"
#include "Combat/UnitComponent.h"
#include "GeneratedBattle.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/StoredSettings.h"

namespace {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "battle-sound-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

// The samples of a recording, both channels interleaved, and their level.
struct Recording {
    std::vector<int16_t> samples;
    int channels = 2;
    int rate = 44100;

    // Root mean square from sample frame `from` on, full scale 1.
    double Rms(size_t from = 0) const {
        double sum = 0;
        size_t n = 0;
        for (size_t i = from * size_t(channels); i < samples.size(); ++i, ++n) sum += double(samples[i]) * samples[i];
        return n ? std::sqrt(sum / double(n)) / 32768.0 : 0.0;
    }
    // The level of the quarter second from the first sound on, in dBFS.
    double LevelOfFirstQuarterSecond() const {
        size_t first = 0;
        while (first < samples.size() && samples[first] == 0) ++first;
        first -= first % size_t(channels);
        double sum = 0;
        const size_t n = size_t(rate / 4) * size_t(channels);
        if (samples.size() - first < n) return -999;  // not a quarter second of it
        for (size_t i = first; i < first + n; ++i) sum += double(samples[i]) * samples[i];
        return 20 * std::log10(std::sqrt(sum / double(n)) / 32768.0);
    }
    bool Silent() const {
        for (int16_t s : samples)
            if (s != 0) return false;
        return true;
    }
};

class BattleSound : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path raw = folder.Root() / "out.raw";
    eng::StoredSettings settings{folder.Root() / "settings.json"};
    std::unique_ptr<BattleSession> session;
    Recording recording;
    int bytesPerFrame = 0;  // of sound, per game frame

    std::string previousDriver;
    bool hadDriver = false;

    void SetUp() override {
        if (const char* d = std::getenv("SDL_AUDIODRIVER")) {
            hadDriver = true;
            previousDriver = d;
        }
        NewSession();
    }
    void TearDown() override {
        session.reset();
        eng::AudioDevice::Close();
        eng::AudioDevice::SetOutput(nullptr);
        unsetenv("SDL_DISKAUDIOFILE");
        if (hadDriver) setenv("SDL_AUDIODRIVER", previousDriver.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
        // The game's mixer outlives the test.
        for (const char* name : {"MasterVolume", "MusicVolume", "VfxVolume"}) eng::AudioMixer::Default().SetFloat(name, 0);
    }
    void NewSession() {
        session.reset();
        session = std::make_unique<BattleSession>(BATTLE_CONTENT_DIR);
        for (const auto& e : session->LoadContent()) ADD_FAILURE() << e.ToString();
    }

    void OpenDiskDevice() {
        std::error_code ec;
        std::filesystem::remove(raw, ec);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        ASSERT_TRUE(eng::AudioDevice::Open());
        int rate = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
        ASSERT_EQ(format, AUDIO_S16LSB);
        recording = {};
        pacedFrames = 0;
        recording.rate = rate;
        recording.channels = channels;
        bytesPerFrame = int(std::lround(rate * BattleSession::FrameSeconds)) * channels * 2;
    }
    // The scene's mixer managers read the test's settings instead of the player's.
    void UseTestSettings() {
        for (const auto& root : session->Runtime().ActiveScene().Roots())
            for (auto* m : root->GetScriptsInChildren<AudioMixerManager>(true)) m->settings = &settings;
    }
    // One game frame, then a wait for the device to have played as far, counted from where the
    // file stood once the first frame was done (loading a scene and its first frame take a while
    // of their own, in a sanitizer build more than a frame's sound).
    void Frame() {
        std::error_code ec;
        session->Frame();
        if (pacedFrames++ == 0) pacedFrom = std::filesystem::file_size(raw, ec);
        const auto want = pacedFrom + std::uintmax_t(pacedFrames - 1) * std::uintmax_t(bytesPerFrame);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::filesystem::file_size(raw, ec) < want && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::uintmax_t pacedFrom = 0;
    uint64_t pacedFrames = 0;
    Recording Close() {
        eng::AudioDevice::Close();
        std::ifstream in(raw, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        recording.samples.resize(bytes.size() / 2);
        std::memcpy(recording.samples.data(), bytes.data(), recording.samples.size() * 2);
        return recording;
    }
    // Where the paced frame `n` (counted from 1) ends in the recording, in sample frames.
    size_t SampleFrameOf(uint64_t n) const {
        return size_t(pacedFrom) / size_t(2 * recording.channels) +
               size_t(double(n - 1) * BattleSession::FrameSeconds * recording.rate);
    }
    // Ten units a side within reach, and the mixer manager the level scenes have.
    void LoadBattle() {
        GeneratedBattle battle;
        battle.unitsPerSide = 10;
        std::string error;
        std::unique_ptr<eng::Scene> scene = battle.Build(session->Content(), error);
        ASSERT_TRUE(scene) << error;
        scene->CreateObject("Audio").AddScript<AudioMixerManager>().settings = &settings;
        session->LoadScene(std::move(scene));
        session->StartBattle();
    }
};

TEST_F(BattleSound, TheBattleIsHeardAfterItsFirstShotsAndSilentAtTheLowestMasterVolume) {
    struct Case {
        float masterVolume;
        bool heard;
    };
    // 0.0001 is the settings slider's minimum.
    for (Case c : {Case{1.0f, true}, Case{0.0001f, false}}) {
        SCOPED_TRACE(c.masterVolume);
        NewSession();
        settings.SetFloat("MasterVolume", c.masterVolume);
        OpenDiskDevice();
        LoadBattle();
        uint64_t firstShot = 0;
        for (int i = 0; i < 600 && !firstShot; ++i) {
            Frame();
            if (eng::AudioMixer::Default().EffectVoices() > 0) firstShot = pacedFrames;
        }
        ASSERT_GT(firstShot, 0u) << "nobody fired";
        for (int i = 0; i < 45; ++i) Frame();
        session.reset();
        Recording r = Close();
        ASSERT_GT(r.samples.size(), SampleFrameOf(firstShot + 30) * size_t(r.channels));
        if (c.heard) EXPECT_GT(r.Rms(SampleFrameOf(firstShot)), 0.01) << "gunfire below -40 dBFS";
        else EXPECT_TRUE(r.Silent());
    }
}

TEST_F(BattleSound, TheMenuPlaysItsMusic) {
    OpenDiskDevice();
    ASSERT_TRUE(session->LoadScene("MainMenu"));
    UseTestSettings();
    for (int i = 0; i < 40; ++i) Frame();
    session.reset();
    Recording r = Close();
    EXPECT_GT(r.Rms(SampleFrameOf(2)), 0.01) << "music below -40 dBFS";
}

// The player's ears for the rest: what each voice was asked to play at.
TEST_F(BattleSound, ALevelStartedDirectlyPlaysAtTheStoredMasterVolumeFromItsFirstFrame) {
    auto output = std::make_unique<audiotest::RecordingAudioOutput>();
    audiotest::RecordingAudioOutput* voices = output.get();
    eng::AudioDevice::SetOutput(std::move(output));
    settings.SetFloat("MasterVolume", 0.1f);
    settings.SetFloat("MusicVolume", 1.0f);
    ASSERT_TRUE(session->LoadScene("Level1"));
    UseTestSettings();
    session->Frame();
    float db = 0;
    ASSERT_TRUE(eng::AudioMixer::Default().GetFloat("MasterVolume", db));
    EXPECT_NEAR(db, -20.0f, 1e-4f);
    ASSERT_FALSE(voices->voices.empty()) << "no music in the level";
    EXPECT_EQ(voices->voices[0].clip, "sounds/BattleTheme.wav");
    // The music source's own volume is 0.5.
    EXPECT_NEAR(voices->voices[0].gain, 0.1f * 0.5f, 1e-6f);
    session.reset();
}

// And what comes out of the device: the level's music from its first frame on, 20 dB down.
TEST_F(BattleSound, AStoredMasterVolumeOfATenthIsHeardTwentyDecibelsDownFromTheFirstFrame) {
    double level[2] = {0, 0};
    const float volumes[2] = {1.0f, 0.1f};
    for (int i = 0; i < 2; ++i) {
        NewSession();
        settings.SetFloat("MasterVolume", volumes[i]);
        OpenDiskDevice();
        ASSERT_TRUE(session->LoadScene("Level1"));
        UseTestSettings();
        for (int f = 0; f < 20; ++f) Frame();
        session.reset();
        level[i] = Close().LevelOfFirstQuarterSecond();
    }
    EXPECT_GT(level[0], -40.0) << "no music";
    EXPECT_NEAR(level[1] - level[0], -20.0, 0.2);
}

// Every unit carries a looping sound of its own here; the fallen must fall silent.
TEST_F(BattleSound, NoDeadUnitKeepsASoundSource) {
    auto output = std::make_unique<audiotest::RecordingAudioOutput>();
    eng::AudioDevice::SetOutput(std::move(output));
    LoadBattle();
    eng::EntityManager& em = session->Entities();
    auto clip = audiotest::Clip("engine", 600.0f);
    auto units = eng::QueryBuilder().WithAll<UnitComponent>().Build(em);
    for (eng::Entity e : units.ToEntityArray()) {
        auto source = std::make_shared<eng::AudioSource>();
        source->SetClip(clip);
        source->SetLoop(true);
        source->Play();
        em.AddComponentObject(e, source);
    }
    auto dead = eng::QueryBuilder().WithAll<UnitComponent, DeadTag>().Build(em);
    for (int i = 0; i < 60 * 60 && dead.CalculateEntityCount() < 3; ++i) session->Frame();
    ASSERT_GE(dead.CalculateEntityCount(), 3) << "too few deaths to look at";
    for (eng::Entity e : dead.ToEntityArray()) EXPECT_FALSE(em.HasComponent<eng::Managed<eng::AudioSource>>(e));
    auto living = eng::QueryBuilder().WithAll<UnitComponent>().WithNone<DeadTag>().Build(em);
    ASSERT_GT(living.CalculateEntityCount(), 0);
    for (eng::Entity e : living.ToEntityArray()) EXPECT_TRUE(em.HasComponent<eng::Managed<eng::AudioSource>>(e));
    session.reset();
}

}  // namespace
