/*
 * Checks the mixer and its sources against an output that records voices instead of sounding them.
 * A source asks the mixer to play a clip, the mixer works out gain and placement, and the recorder
 * appends a voice that stays in its list after it ends, so an index into the list is the order of
 * starting. The cases cover decibel volumes, the life of a source's voices, placement around the
 * listener, the cap on effect voices, and the shared turning down of many loud effects.
 */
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
    // Keeps a pointer to the output, so it is declared after it and is destroyed first.
    AudioMixer mixer{&output};

    // Gives a source tied to this fixture's mixer. Sources made in a test body are gone before the
    // mixer is, which matters because a source stops its voices when it is destroyed.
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
        // Starts away from 0, so that the 0 expected below must have been written by GetFloat.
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
    // The gain is 10^(db / 20), so -20 dB gives 0.1. At -80 the formula would still give 0.0001,
    // but from there down the result is exactly silence, and so it is for minus infinity and for
    // NaN.
    for (Case c : {Case{0, 1}, Case{20 * std::log10(0.5f), 0.5f}, Case{-20, 0.1f}, Case{-80, 0}, Case{-inf, 0},
                   Case{std::nanf(""), 0}, Case{-200, 0}}) {
        mixer.SetFloat("MasterVolume", c.db);
        EXPECT_NEAR(mixer.Gain(AudioMixerGroup::Effects), c.gain, 1e-6f) << c.db;
    }
    float db = 0;
    // Plus infinity is limited to the maximum, and the limited value is what reads back.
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
    // Master 0.5, group 0.1 and the source's own 0.5 give 0.025. The shot's group is at 0 dB, so
    // the master's 0.5 alone remains.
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
    // Restarting stops the old voice and starts another, hence two records for one source.
    EXPECT_FALSE(output.voices[0].playing);
    EXPECT_TRUE(output.voices[1].playing);
    EXPECT_TRUE(click.IsPlaying());
    // Ends the voice from the output's side, as when a clip runs out; the source reports it
    // without having been told to stop.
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
    // The source loops, but a one-shot does not take that over; otherwise it would never end by
    // itself.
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
    // Setting a clip does not start it; the source stays silent until Play is called again.
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioMixing, DestroyedSourceFallsSilentAndACopyStartsSilent) {
    auto source = std::make_unique<AudioSource>(Source(AudioMixerGroup::Effects, 0.25f));
    source->SetClip(Clip("tracks"));
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(Clip("shout"));

    // The copy takes over clip, loop and volume but none of the voices, so two sources never
    // control the same voice.
    AudioSource copy(*source);
    EXPECT_FALSE(copy.IsPlaying());
    EXPECT_EQ(copy.Clip(), source->Clip());
    EXPECT_TRUE(copy.Loop());
    EXPECT_EQ(copy.Volume(), 0.25f);

    source.reset();
    // Both the looping voice and the one-shot stop with their source. A loop left behind would
    // have nobody to stop it.
    EXPECT_EQ(output.Playing(), 0);
}

TEST_F(AudioMixing, SourceWithoutClipPlaysNothing) {
    AudioSource source = Source(AudioMixerGroup::Effects);
    source.Play();
    source.PlayOneShot(nullptr);
    EXPECT_TRUE(output.voices.empty());
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioMixing, SpatialSoundsArePannedAndDimmedByWhereTheyAreFromTheListener) {
    // The second vector points to the listener's right, so ahead is +z here. Angles run clockwise:
    // 90 is right, 180 behind and 270 left.
    mixer.SetListener({10, 50, -40}, {1, 0, 0});
    struct Case {
        float3 position;  // relative to the listener
        float angle, distance;
    };
    // minDistance 20, maxDistance 200: full level up to 20, 20/d beyond, fading out from 155.
    for (Case c : {Case{{0, -10, 15}, 0, 0}, Case{{40, 0, 0}, 90, 0.5f}, Case{{-40, 0, 0}, 270, 0.5f},
                   Case{{0, 0, -80}, 180, 0.75f}, Case{{0, -100, 0}, 0, 0.8f}, Case{{0, 0, 170}, 0, 1 - 20.0f / 170 * (30.0f / 45)}}) {
        SpatialSound at{float3(10, 50, -40) + c.position, 20, 200};
        VoicePlacement p = mixer.PlacementOf(at);
        EXPECT_NEAR(p.angle, c.angle, 1e-3f) << c.position.x << " " << c.position.z;
        EXPECT_NEAR(p.distance, c.distance, 1e-4f) << c.position.x << " " << c.position.z;
    }
    // 340 units ahead is past the maximum of 200, so the level is 0.
    EXPECT_EQ(mixer.PlacementOf({{10, 50, 300}, 20, 200}).distance, 1.0f);

    // The listener turned a quarter to the right: what was ahead is now on the left.
    AudioSource shot = Source(AudioMixerGroup::Effects);
    shot.SetClip(Clip("shot"));
    shot.SetSpatial(true);
    shot.SetDistances(20, 200);
    shot.SetPosition({10, 50, 0});
    shot.Play();
    ASSERT_EQ(output.voices.size(), 1u);
    EXPECT_NEAR(output.voices[0].placement.angle, 0, 1e-3f);
    // Moving the listener places the voice already sounding anew; there is no second Play.
    mixer.SetListener({10, 50, -40}, {0, 0, -1});
    EXPECT_NEAR(output.voices[0].placement.angle, 270, 1e-3f);
    mixer.ClearListener();
    EXPECT_TRUE(output.voices[0].placement.IsCentred());

    // Out of hearing nothing is played; a source that is not spatial is never placed.
    mixer.SetListener({10, 50, -40}, {1, 0, 0});
    shot.SetPosition({10, 50, 400});
    // The voice from the first Play is stopped and no other takes its place, so the source is not
    // playing.
    shot.Play();
    EXPECT_FALSE(shot.IsPlaying());
    AudioSource click = Source(AudioMixerGroup::Effects);
    click.SetClip(Clip("click"));
    click.Play();
    EXPECT_TRUE(output.voices.back().placement.IsCentred());
}

TEST_F(AudioMixing, EffectVoicesAreCappedKeepingTheNearestAndOfEqualsTheNewest) {
    mixer.SetEffectVoiceLimit(3);
    mixer.SetListener({0, 0, 0}, {1, 0, 0});
    auto clip = Clip("shot");
    std::vector<std::unique_ptr<AudioSource>> sources;
    // Fires one shot straight ahead and tells whether it got a voice. Refused sources are kept as
    // well, so an index into sources counts the calls, and keeping them alive stops a destructor
    // from ending a voice early.
    auto ShotAt = [&](float distance) {
        auto s = std::make_unique<AudioSource>(Source(AudioMixerGroup::Effects));
        s->SetClip(clip);
        s->SetSpatial(true);
        s->SetDistances(10, 1000);
        s->SetPosition({0, 0, distance});
        s->Play();
        sources.push_back(std::move(s));
        return sources.back()->IsPlaying();
    };
    AudioSource music = Source(AudioMixerGroup::Music);
    music.SetClip(Clip("music"));
    music.Play();  // music has voices of its own
    EXPECT_TRUE(ShotAt(100));
    EXPECT_TRUE(ShotAt(40));
    EXPECT_TRUE(ShotAt(100));
    EXPECT_EQ(mixer.EffectVoices(), 3);
    // Takes place 3 in sources, although it never sounds.
    EXPECT_FALSE(ShotAt(200)) << "farther than every voice sounding";
    EXPECT_TRUE(ShotAt(100)) << "as near as the farthest: the oldest of those goes";
    EXPECT_FALSE(sources[0]->IsPlaying());
    EXPECT_TRUE(sources[2]->IsPlaying());
    // Of the two voices left at 100, the older one, sources[2], gives way. That leaves those at
    // 40, 100 and 20.
    EXPECT_TRUE(ShotAt(20));
    EXPECT_FALSE(sources[2]->IsPlaying());
    EXPECT_TRUE(sources[1]->IsPlaying() && sources[4]->IsPlaying() && sources[5]->IsPlaying());
    EXPECT_EQ(mixer.EffectVoices(), 3);
    EXPECT_TRUE(music.IsPlaying());

    // A voice that ends frees its place.
    output.Finish(output.voices.back().handle);
    EXPECT_TRUE(ShotAt(500));
}

TEST_F(AudioMixing, ManyLoudEffectsAreTurnedDownTogetherAndComeBackAsTheyEnd) {
    auto clip = Clip("shot");
    std::vector<std::unique_ptr<AudioSource>> shots;
    AudioSource music = Source(AudioMixerGroup::Music);
    music.SetClip(Clip("music"));
    music.Play();
    // Relies on the mixer's default voice limit letting eight effects sound at once.
    for (int i = 0; i < 8; ++i) {
        shots.push_back(std::make_unique<AudioSource>(Source(AudioMixerGroup::Effects)));
        shots.back()->SetClip(clip);
        shots.back()->Play();
    }
    // Eight voices at full level sum (in power) to sqrt(8); the bus brings that to the headroom.
    const float bus = AudioMixer::EffectsHeadroom / std::sqrt(8.0f);
    EXPECT_NEAR(mixer.EffectsBus(), bus, 1e-5f);
    // Index 0 is the music. Checking the rest shows that shots started earlier are turned down
    // along with the last one.
    for (size_t i = 1; i < output.voices.size(); ++i) EXPECT_NEAR(output.voices[i].gain, bus, 1e-5f) << i;
    EXPECT_NEAR(output.voices[0].gain, 1.0f, 1e-6f) << "music is not an effect";

    for (size_t i = 1; i < output.voices.size(); ++i) output.Finish(output.voices[i].handle);
    shots[0]->Play();
    // Works the bus out again from what still sounds. One voice at full level needs no turning
    // down, so its gain is back at 1.
    mixer.Update();
    EXPECT_EQ(mixer.EffectsBus(), 1.0f);
    EXPECT_NEAR(output.voices.back().gain, 1.0f, 1e-6f);
}

}  // namespace
