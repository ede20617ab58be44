/*
 * Checks how AudioSource components play, both on entities made from template files and on a scene
 * object that holds its script directly. The fixture supplies a temporary content folder for JSON
 * templates and WAV files and puts a recording output in the audio device. An entity test bakes a
 * template, instantiates it and updates the world; the voices gathered by the output then tell
 * what was started, in which order and with which gain. The audio device, mixer and clip library
 * are shared by the process, so what a test sets there has to be put back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "RecordingAudioOutput.h"
#include "engine/audio/Audio.h"
#include "engine/core/TimeState.h"
#include "engine/input/Input.h"
#include "engine/scene/BakeContext.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/transforms/Transforms.h"

using namespace eng;
using audiotest::RecordingAudioOutput;

namespace {

// Sound through a recording output, and clips from a content folder of the test's own.
class SoundSources : public ::testing::Test {
protected:
    // Borrowed: the constructor hands the object to AudioDevice, so this pointer is good until
    // TearDown replaces the output.
    RecordingAudioOutput* output = nullptr;
    std::filesystem::path root;
    std::filesystem::path previousRoot;
    ScriptRegistry scripts;
    BakerRegistry bakers;
    World world;
    // Declared after world, because members are initialised in declaration order and this
    // reference is taken from it.
    EntityManager& em = world.GetEntityManager();

    SoundSources() {
        auto recording = std::make_unique<RecordingAudioOutput>();
        output = recording.get();
        AudioDevice::SetOutput(std::move(recording));
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "sources-XXXXXX").string();
        root = mkdtemp(pattern.data());
        Write("sounds/Death.wav", audiotest::SilentWav(0.25f));
        Write("sounds/Engine.wav", audiotest::SilentWav(0.25f));
        // Read before the root is changed, so that the destructor can give the process-wide
        // library its old root back.
        previousRoot = AudioClipLibrary::Default().ContentRoot();
        AudioClipLibrary::Default().SetContentRoot(root);
        RegisterAudioScripts(scripts);
        RegisterAudioBakers(bakers);
        AddAudioSystems(world);
        AddTransformSystems(world);
    }
    ~SoundSources() override {
        AudioClipLibrary::Default().SetContentRoot(previousRoot);
        // The error_code overload reports a failed removal without throwing, which would end the
        // process from inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void TearDown() override {
        // Entities (and their sources) go before the output they play on.
        for (Entity e : em.GetAllEntities()) em.DestroyEntity(e);
        AudioDevice::SetOutput(nullptr);
    }
    // An ofstream does not create missing folders, hence create_directories first. The stream is a
    // temporary, so the file is closed when the statement ends and can be read straight away.
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteText(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << text;
    }
    // Loads the templates under root afresh on each call, so a test must write its files first. A
    // load error fails the test but baking goes on; an unknown name gives Entity::Null(). The
    // returned entity is the template itself, which stays silent until em.Instantiate makes an
    // instance of it. Pass warnings to receive what baking complained about, such as a clip that
    // would not load.
    Entity BakeFromContent(const std::string& name, std::vector<std::string>* warnings = nullptr) {
        ContentDatabase content(scripts, root);
        auto errors = content.LoadTemplates();
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        const GameObject* t = content.FindTemplate(name);
        if (!t) return Entity::Null();
        BakeContext context(em, bakers);
        Entity e = context.BakeTemplate(*t);
        if (warnings) *warnings = context.Warnings();
        return e;
    }
};

// Voices recorded through the test: 0 with the template alone, 1 after the first instance, still 1
// after its clip has ended, and 3 once two more instances have had an update.
TEST_F(SoundSources, TemplateSourcePlaysOnceForEachNewInstanceAndNeverOnTheTemplate) {
    WriteText("templates/DeathSound.json", R"({ "scripts": [
        { "type": "AudioSource", "clip": { "clip": "sounds/Death.wav" }, "volume": 0.5 } ] })");
    Entity sound = BakeFromContent("DeathSound");
    ASSERT_TRUE(em.HasComponent<Managed<AudioSource>>(sound));
    world.Update(1 / 60.0f);
    EXPECT_TRUE(output->voices.empty());

    Entity a = em.Instantiate(sound);
    em.SetComponentData(a, LocalTransform::FromPosition({3, 0, 4}));
    world.Update(1 / 60.0f);
    ASSERT_EQ(output->PlayedClips(), (std::vector<std::string>{"sounds/Death.wav"}));
    EXPECT_NEAR(output->voices[0].gain, 0.5f, 1e-6f);
    EXPECT_FALSE(output->voices[0].loop);

    output->FinishAll();
    world.Update(1 / 60.0f);
    EXPECT_EQ(output->voices.size(), 1u);  // started once, not again when it ends

    em.Instantiate(sound);
    em.Instantiate(sound);
    world.Update(1 / 60.0f);
    EXPECT_EQ(output->voices.size(), 3u);
    // The instance has an AudioSource object of its own, so its settings can be changed without
    // touching the template's.
    EXPECT_NE(em.GetComponentObject<AudioSource>(a), em.GetComponentObject<AudioSource>(sound));
}

// A shot is heard from where its instance was put, not from where its template stands.
TEST_F(SoundSources, SpatialSourceSoundsFromItsInstancesPosition) {
    WriteText("templates/ShotSound.json", R"({ "position": [0, 0, 500], "scripts": [
        { "type": "AudioSource", "clip": { "clip": "sounds/Death.wav" }, "spatial": true,
          "minDistance": 10, "maxDistance": 1000 } ] })");
    Entity sound = BakeFromContent("ShotSound");
    // The listener stands at the origin with +x to its right, so the shot at x = -40 is heard from
    // the left, 270 degrees clockwise from straight ahead.
    AudioMixer::Default().SetListener({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(em.GetComponentObject<AudioSource>(sound)->Spatial());
    Entity shot = em.Instantiate(sound);
    em.SetComponentData(shot, LocalTransform::FromPosition({-40, 0, 0}));
    world.Update(1 / 60.0f);
    // Copied, and the shared mixer's listener cleared, before the ASSERT_EQ below can return early
    // and leave the listener to later tests.
    const std::vector<RecordingAudioOutput::Voice> voices = output->voices;
    AudioMixer::Default().ClearListener();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_NEAR(voices[0].placement.angle, 270, 1e-3f);
    // The value fits 1 - minDistance / distance = 1 - 10 / 40. At the template's own place, 500
    // away, the same sum would give 0.98.
    EXPECT_NEAR(voices[0].placement.distance, 0.75f, 1e-4f);
}

// A shot or death sound is an entity of its own: it must go once its clip has played, or a long
// battle keeps every sound it ever made. A source on an entity that is more than the sound stays.
TEST_F(SoundSources, AnInstanceThatIsOnlyASoundGoesWhenItsClipHasPlayed) {
    WriteText("templates/DeathSound.json", R"({ "scripts": [
        { "type": "AudioSource", "clip": { "clip": "sounds/Death.wav" } } ] })");
    // The child object makes this entity more than a sound, so it has to outlive its clip.
    WriteText("templates/Unit.json", R"({ "scripts": [
        { "type": "AudioSource", "clip": { "clip": "sounds/Death.wav" } } ], "children": [ { "name": "Hull" } ] })");
    Entity sound = BakeFromContent("DeathSound");
    Entity unit = em.Instantiate(BakeFromContent("Unit"));
    Entity a = em.Instantiate(sound);
    world.Update(1 / 60.0f);
    ASSERT_EQ(output->Playing(), 2);
    // Starts at 1 for the update above, in which the clip began. The recording output does not end
    // a voice by itself, so it is the updates' own time that must run out: 0.25 s at 60 updates a
    // second is 15 frames, and the bound of 17 leaves a little room for rounding. The limit of 60
    // ends the loop if the entity is not removed.
    int frames = 1;
    while (em.Exists(a) && frames < 60) {
        world.Update(1 / 60.0f);
        ++frames;
    }
    EXPECT_FALSE(em.Exists(a));
    EXPECT_GE(frames, 15);  // not before its 0.25 s clip has played
    EXPECT_LE(frames, 17);
    EXPECT_TRUE(em.Exists(unit));
    EXPECT_TRUE(em.Exists(sound));  // the template stays
}

// Many new sources over several chunks start in one update, each with its own clip and settings,
// in the order of the new sources' query: the order the system has always played them in.
TEST_F(SoundSources, ManyNewSourcesEachStartTheirOwnClipInQueryOrder) {
    WriteText("templates/DeathSound.json", R"({ "scripts": [
        { "type": "AudioSource", "clip": { "clip": "sounds/Death.wav" } } ] })");
    WriteText("templates/EngineSound.json", R"({ "scripts": [
        { "type": "AudioSource", "clip": { "clip": "sounds/Engine.wav" } } ] })");
    const Entity templates[] = {BakeFromContent("DeathSound"), BakeFromContent("EngineSound")};
    // Music has no voice limit, so every start is recorded.
    for (Entity t : templates) em.GetComponentObject<AudioSource>(t)->SetGroup(AudioMixerGroup::Music);
    constexpr int Count = 1300;  // more than two chunks of sound-only instances
    for (int k = 0; k < Count; ++k) {
        // 434 of the 1300 instances use the engine clip and 866 the death clip.
        Entity e = em.Instantiate(templates[k % 3 == 0 ? 1 : 0]);
        AudioSource* source = em.GetComponentObject<AudioSource>(e);
        // Volumes run from 1/1300 to 1 in steps of about 0.00077, far more than the 1e-6 tolerance
        // below, so two voices in swapped order would be noticed.
        source->SetVolume(float(k + 1) / Count);
        // One source in seven, from k = 0, must stay silent: 186 of them, which leaves 1114 starts
        // to expect.
        source->playOnAwake = k % 7 != 0;
    }
    // What each new source, in query order, should start.
    struct Start {
        std::string clip;
        float gain;
    };
    std::vector<Start> expected;
    // Read before the update, since starting a source gives its entity AudioSourceStartedTag and
    // takes it out of this query.
    EntityQuery fresh = QueryBuilder().WithAll<Managed<AudioSource>>().WithNone<AudioSourceStartedTag>().Build(em);
    // Guards the test's premise: with a single chunk, a wrong order across chunk borders could not
    // show.
    ASSERT_GT(fresh.MatchingArchetypes().front()->Chunks().size(), 2u);
    for (Entity e : fresh.ToEntityArray()) {
        const AudioSource* source = em.GetComponentObject<AudioSource>(e);
        if (source->playOnAwake) expected.push_back({source->Clip()->Name(), source->Volume()});
    }
    world.Update(1 / 60.0f);
    ASSERT_EQ(output->voices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(output->voices[i].clip, expected[i].clip) << i;
        EXPECT_NEAR(output->voices[i].gain, expected[i].gain, 1e-6f) << i;
    }
}

TEST_F(SoundSources, SourceThatDoesNotPlayOnAwakeWaitsToBeAsked) {
    WriteText("templates/Tank.json", R"({ "scripts": [
        { "type": "AudioSource", "clip": { "clip": "sounds/Engine.wav" }, "loop": true,
          "playOnAwake": false, "group": "Music" } ] })");
    Entity tank = em.Instantiate(BakeFromContent("Tank"));
    world.Update(1 / 60.0f);
    EXPECT_TRUE(output->voices.empty());
    AudioSource* source = em.GetComponentObject<AudioSource>(tank);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Group(), AudioMixerGroup::Music);
    // Play() reaches the output at once, with no world update in between.
    source->Play();
    ASSERT_EQ(output->voices.size(), 1u);
    EXPECT_TRUE(output->voices[0].loop);
}

TEST_F(SoundSources, RemovingTheSourceOrDestroyingTheEntitySilencesIt) {
    WriteText("templates/Tank.json", R"({ "scripts": [
        { "type": "AudioSource", "clip": { "clip": "sounds/Engine.wav" }, "loop": true } ] })");
    Entity tank = BakeFromContent("Tank");
    Entity a = em.Instantiate(tank);
    Entity b = em.Instantiate(tank);
    world.Update(1 / 60.0f);
    ASSERT_EQ(output->Playing(), 2);
    // Removing the component stops the sound without waiting for an update, and b's voice plays
    // on. Voices stand in start order, so index 0 is a's.
    em.RemoveComponentObject<AudioSource>(a);
    EXPECT_FALSE(output->voices[0].playing);
    EXPECT_TRUE(output->voices[1].playing);
    em.DestroyEntity(b);
    EXPECT_EQ(output->Playing(), 0);
}

TEST_F(SoundSources, ClipThatCannotBeLoadedIsAWarningAndASilentSource) {
    // Five bytes of text with no RIFF header, so this is not a WAV file that can be decoded.
    WriteText("sounds/Noise.wav", "noise");
    WriteText("templates/Noisy.json", R"({ "scripts": [
        { "type": "AudioSource", "clip": { "clip": "sounds/Noise.wav" } } ] })");
    std::vector<std::string> warnings;
    Entity e = em.Instantiate(BakeFromContent("Noisy", &warnings));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("sounds/Noise.wav"), std::string::npos) << warnings[0];
    world.Update(1 / 60.0f);
    EXPECT_TRUE(output->voices.empty());
    // The source is marked as started though nothing plays, which takes it out of the query of new
    // sources.
    EXPECT_TRUE(em.HasComponent<AudioSourceStartedTag>(e));
}

TEST_F(SoundSources, SceneObjectSourcePlaysWhileEnabled) {
    TimeState time;
    Input input;
    SceneRuntime runtime{SceneRuntime::Settings{nullptr, nullptr, &world, &time}};
    GameLoop loop{runtime, &world, &input};
    auto scene = std::make_unique<Scene>("Menu");
    // Moving the unique_ptr below leaves the Scene object where it is, so the references speaker
    // and script stay good after ReplaceScene takes it.
    GameObject& speaker = scene->CreateObject("Speaker");
    auto& script = speaker.AddScript<AudioSourceAuthoring>();
    script.clip = AudioClipRef{"sounds/Engine.wav"};
    script.loop = true;
    runtime.ReplaceScene(std::move(scene));
    // ReplaceScene itself starts the source: no frame has been run when the voice is counted.
    ASSERT_EQ(output->voices.size(), 1u);
    EXPECT_TRUE(script.Source().IsPlaying());
    speaker.SetActive(false);
    EXPECT_FALSE(script.Source().IsPlaying());
    speaker.SetActive(true);
    // Reactivating starts a second voice instead of resuming the first, so the record grows to 2.
    EXPECT_EQ(output->voices.size(), 2u);
    EXPECT_TRUE(script.Source().IsPlaying());
}

}  // namespace
