#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RecordingAudioOutput.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

using namespace eng;
using audiotest::Clip;
using audiotest::RecordingAudioOutput;

namespace {

class AudioMixing : public ::testing::Test {
protected:
    RecordingAudioOutput output;
    AudioMixer mixer{&output};

    AudioSource Source(AudioMixerGroup group, float volume = 1) {
        AudioSource s;
        s.SetMixer(&mixer);
        s.SetGroup(group);
        s.SetVolume(volume);
        return s;
    }
};

TEST_F(AudioMixing, ExposesTheThreeVolumesInDecibelsStartingAtZero) {
    for (const char* name : {"MasterVolume", "MusicVolume", "VfxVolume"}) {
        float db = 1;
        ASSERT_TRUE(mixer.GetFloat(name, db)) << name;
        EXPECT_EQ(db, 0.0f) << name;
        EXPECT_TRUE(mixer.SetFloat(name, -6.0f)) << name;
        ASSERT_TRUE(mixer.GetFloat(name, db));
        EXPECT_EQ(db, -6.0f) << name;
    }
    float db = 0;
    EXPECT_FALSE(mixer.SetFloat("Reverb", -3.0f));
    EXPECT_FALSE(mixer.GetFloat("Reverb", db));
}

TEST_F(AudioMixing, DecibelsGiveLinearGainsAndTheFloorIsSilence) {
    struct Case {
        float db;
        float gain;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (Case c : {Case{0, 1}, Case{20 * std::log10(0.5f), 0.5f}, Case{-20, 0.1f}, Case{-80, 0}, Case{-inf, 0},
                   Case{std::nanf(""), 0}, Case{-200, 0}}) {
        mixer.SetFloat("MasterVolume", c.db);
        EXPECT_NEAR(mixer.Gain(AudioMixerGroup::Effects), c.gain, 1e-6f) << c.db;
    }
    float db = 0;
    mixer.SetFloat("VfxVolume", inf);
    mixer.GetFloat("VfxVolume", db);
    EXPECT_EQ(db, AudioMixer::MaxDecibels);
}

TEST_F(AudioMixing, VoiceGainIsMasterTimesGroupTimesSourceVolumeAndFollowsChanges) {
    mixer.SetFloat("MasterVolume", 20 * std::log10(0.5f));
    mixer.SetFloat("MusicVolume", -20);
    AudioSource music = Source(AudioMixerGroup::Music, 0.5f);
    AudioSource shot = Source(AudioMixerGroup::Effects);
    music.SetClip(Clip("music"));
    shot.SetClip(Clip("shot"));
    music.Play();
    shot.Play();
    ASSERT_EQ(output.voices.size(), 2u);
    EXPECT_NEAR(output.voices[0].gain, 0.5f * 0.1f * 0.5f, 1e-6f);
    EXPECT_NEAR(output.voices[1].gain, 0.5f, 1e-6f);

    // Moving a slider while the music plays changes what sounds, not only what starts later.
    mixer.SetFloat("MusicVolume", 0);
    mixer.SetFloat("MasterVolume", 0);
    EXPECT_NEAR(output.voices[0].gain, 0.5f, 1e-6f);
    EXPECT_NEAR(output.voices[1].gain, 1.0f, 1e-6f);
    music.SetVolume(1);
    EXPECT_NEAR(output.voices[0].gain, 1.0f, 1e-6f);
}

TEST_F(AudioMixing, PlayRestartsTheCurrentClip) {
    AudioSource click = Source(AudioMixerGroup::Effects);
    click.SetClip(Clip("click"));
    EXPECT_FALSE(click.IsPlaying());
    click.Play();
    EXPECT_TRUE(click.IsPlaying());
    click.Play();  // while the first still sounds
    ASSERT_EQ(output.voices.size(), 2u);
    EXPECT_FALSE(output.voices[0].playing);
    EXPECT_TRUE(output.voices[1].playing);
    EXPECT_TRUE(click.IsPlaying());
    output.Finish(output.voices[1].handle);
    EXPECT_FALSE(click.IsPlaying());
}

TEST_F(AudioMixing, OneShotPlaysOverTheCurrentClipAndLeavesItAsItIs) {
    AudioSource source = Source(AudioMixerGroup::Effects);
    auto current = Clip("engine");
    source.SetClip(current);
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(Clip("horn"));
    EXPECT_EQ(source.Clip(), current);
    EXPECT_EQ(output.PlayedClips(), (std::vector<std::string>{"engine", "horn"}));
    EXPECT_TRUE(output.voices[0].loop);
    EXPECT_FALSE(output.voices[1].loop);
    EXPECT_EQ(output.Playing(), 2);
    // The one-shot ending is not the source ending.
    output.Finish(output.voices[1].handle);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioMixing, ANewClipStopsTheOldOne) {
    AudioSource source = Source(AudioMixerGroup::Music);
    source.SetClip(Clip("first"));
    source.Play();
    source.SetClip(Clip("second"));
    EXPECT_FALSE(output.voices[0].playing);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioMixing, DestroyedSourceFallsSilentAndACopyStartsSilent) {
    auto source = std::make_unique<AudioSource>(Source(AudioMixerGroup::Effects, 0.25f));
    source->SetClip(Clip("tracks"));
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(Clip("shout"));

    AudioSource copy(*source);
    EXPECT_FALSE(copy.IsPlaying());
    EXPECT_EQ(copy.Clip(), source->Clip());
    EXPECT_TRUE(copy.Loop());
    EXPECT_EQ(copy.Volume(), 0.25f);

    source.reset();
    EXPECT_EQ(output.Playing(), 0);
}

TEST_F(AudioMixing, SourceWithoutClipPlaysNothing) {
    AudioSource source = Source(AudioMixerGroup::Effects);
    source.Play();
    source.PlayOneShot(nullptr);
    EXPECT_TRUE(output.voices.empty());
    EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
