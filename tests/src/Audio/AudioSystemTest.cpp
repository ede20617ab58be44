/*
 * Checks that a unit falls silent once it is dead, first with AudioSystem alone in a bare world,
 * then in a full battle world. Both run against a recording output, whose voices show what was
 * started and what still plays. In the battle, Kill only empties the health; the next Step tags
 * the unit dead, drops its engine source and starts its death sound if it has one. Worlds go
 * before the recording device, since their sources play on it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Audio/ECS/AudioSystem.h"
#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "Combat/UnitComponent.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioOutput.h"
#include "src/BattleTestWorld.h"

namespace {

// Sound goes to a recording output for the test's life.
struct RecordingDevice {
    audiotest::RecordingAudioOutput* output;
    RecordingDevice() {
        auto recording = std::make_unique<audiotest::RecordingAudioOutput>();
        output = recording.get();
        eng::AudioDevice::SetOutput(std::move(recording));
    }
    ~RecordingDevice() { eng::AudioDevice::SetOutput(nullptr); }
};

TEST(AudioSystemTest, DeadUnitsLoseTheirSoundSourceAndNothingElseDoes) {
    RecordingDevice device;
    {
        // The inner block ends the world's life, and its sources with it, before device takes the
        // output away.
        eng::World world;
        auto& em = world.GetEntityManager();
        world.AddSystem<AudioSystem>();
        auto clip = audiotest::Clip("engine");
        // The source loops, so its voice stops only if something stops it. Voices are numbered in
        // call order: 0 for the dead unit, 1 for the living one, 2 for the wreck part.
        auto withSource = [&](eng::Entity e) {
            auto s = std::make_shared<eng::AudioSource>();
            s->SetClip(clip);
            s->SetLoop(true);
            s->Play();
            em.AddComponentObject(e, s);
            return e;
        };
        eng::Entity deadUnit = withSource(em.CreateEntity<UnitComponent, DeadTag>());
        eng::Entity livingUnit = withSource(em.CreateEntity<UnitComponent>());
        eng::Entity deadWreckPart = withSource(em.CreateEntity<DeadTag>());  // not a unit
        // Matches the dead unit but has no source to lose; the update must leave its other
        // components in place.
        eng::Entity quietDead = em.CreateEntity<UnitComponent, DeadTag, HealthComponent>();

        world.Update(1 / 60.0f);
        EXPECT_FALSE(em.GetComponentObject<eng::AudioSource>(deadUnit));
        // The component itself must be gone, not just the object it held.
        EXPECT_FALSE(em.HasComponent<eng::Managed<eng::AudioSource>>(deadUnit));
        EXPECT_FALSE(device.output->voices[0].playing);
        EXPECT_TRUE(em.GetComponentObject<eng::AudioSource>(livingUnit));
        EXPECT_TRUE(device.output->voices[1].playing);
        EXPECT_TRUE(em.GetComponentObject<eng::AudioSource>(deadWreckPart));
        EXPECT_TRUE(em.HasComponent<HealthComponent>(quietDead));
        EXPECT_TRUE(em.HasComponent<DeadTag>(deadUnit) && em.HasComponent<UnitComponent>(deadUnit));

        // Dead units are looked at again every update; that changes nothing more.
        world.Update(1 / 60.0f);
        EXPECT_TRUE(em.Exists(deadUnit));
    }
}

class SoundInBattle : public ::testing::Test {
protected:
    RecordingDevice device;
    // Declared after device, so the recording output is in place before the world is built.
    std::unique_ptr<BattleTestWorld> battle = std::make_unique<BattleTestWorld>();

    ~SoundInBattle() override { battle.reset(); }  // sources go before the output
    // Sets no DeadTag; that follows from the zero health in the next Step, so tests must step
    // before checking for death.
    void Kill(eng::Entity e) {
        auto h = battle->Get<HealthComponent>(e);
        h.currentHealth = 0;
        battle->em.SetComponentData(e, h);
    }
    int PlayingClip(const std::string& clip) const {
        int n = 0;
        for (const auto& v : device.output->voices) n += v.playing && v.clip == clip ? 1 : 0;
        return n;
    }
};

TEST_F(SoundInBattle, UnitDyingWhilePausedFallsSilentInThatUpdateAndItsDeathSoundPlays) {
    ASSERT_EQ(battle->TestContentErrors(), "");
    // Pausing turns off the playing state group, and death and its sounds must work without it.
    battle->SetPlaying(false);
    eng::Entity rifleman = battle->Spawn("test/presentation/Rifleman", {0, 0, 0});
    eng::Entity tank = battle->Spawn("test/presentation/CrewTank", {20, 0, 0});
    battle->Step();
    // One engine for each of the two units.
    EXPECT_EQ(PlayingClip("sounds/test/Engine.wav"), 2);
    EXPECT_EQ(PlayingClip("sounds/test/Death.wav"), 0);

    Kill(rifleman);
    battle->Step();
    EXPECT_TRUE(battle->em.HasComponent<DeadTag>(rifleman));
    EXPECT_FALSE(battle->em.GetComponentObject<eng::AudioSource>(rifleman));
    EXPECT_EQ(PlayingClip("sounds/test/Engine.wav"), 1);  // the tank's
    EXPECT_TRUE(battle->em.GetComponentObject<eng::AudioSource>(tank));
    EXPECT_EQ(PlayingClip("sounds/test/Death.wav"), 1);

    // The death sound plays once, not again in later frames.
    battle->Step(3);
    // Counts starts, not voices still sounding: two engines and one death sound.
    EXPECT_EQ(device.output->PlayedClips().size(), 3u);
}

TEST_F(SoundInBattle, UnitWithoutADeathSoundDiesQuietly) {
    ASSERT_EQ(battle->TestContentErrors(), "");
    eng::Entity bunker = battle->Spawn("test/units/Bunker", {0, 0, 0});
    battle->Step();
    Kill(bunker);
    battle->Step();
    EXPECT_TRUE(battle->em.HasComponent<DeadTag>(bunker));
    // No voice at all means the bunker had no engine sound either, so nothing was started in its
    // whole life.
    EXPECT_TRUE(device.output->voices.empty());
}

}  // namespace
