/*
 * Runs the click and music players and the audio installer inside a real scene runtime, with sound
 * going to a recording output. A test builds a scene, hands it to ReplaceScene, which also fills
 * the injected references, and then calls Frame, in which scripts start and the players move to
 * the persistent scene. The output keeps a voice for each start, finished ones too, in order of
 * playing, so indexes and counts show what was started, cut off or left alone. Device, runtime,
 * injection and loop are built in that order and torn down in reverse.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Audio/Scripts/AudioMixerManager.h"
#include "Audio/Scripts/BasicAudioPlayer.h"
#include "Audio/Scripts/ButtonClickedSoundPlayer.h"
#include "engine/ui/Button.h"
#include "Audio/Scripts/MusicAudioPlayer.h"
#include "Installers/AudioInstaller.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioOutput.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/TimeState.h"
#include "engine/di/SceneInjection.h"
#include "engine/input/Input.h"
#include "engine/math/SharedRandom.h"
#include "engine/scene/GameLoop.h"
#include "engine/scene/SceneRuntime.h"

namespace {

// A running scene runtime with injection, sound to a recording output.
class AudioPlayers : public ::testing::Test {
protected:
    // Not owned: the audio device holds the output, so this pointer is good only until
    // SetOutput(nullptr) in the destructor.
    audiotest::RecordingAudioOutput* output = nullptr;
    eng::TimeState time;
    eng::Input input;
    std::unique_ptr<eng::SceneRuntime> runtime;
    std::unique_ptr<eng::SceneInjection> injection;
    std::unique_ptr<eng::GameLoop> loop;

    AudioPlayers() {
        auto recording = std::make_unique<audiotest::RecordingAudioOutput>();
        output = recording.get();
        eng::AudioDevice::SetOutput(std::move(recording));
        runtime = std::make_unique<eng::SceneRuntime>(eng::SceneRuntime::Settings{nullptr, nullptr, nullptr, &time});
        injection = std::make_unique<eng::SceneInjection>(*runtime);
        loop = std::make_unique<eng::GameLoop>(*runtime, nullptr, &input);
    }
    // Members would be destroyed only after this body has run, so the resets are explicit: loop
    // and injection refer to the runtime and go first, and the output goes last.
    ~AudioPlayers() override {
        loop.reset();
        injection.reset();
        runtime.reset();  // the players' sources go before the output
        eng::AudioDevice::SetOutput(nullptr);
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) loop->Frame(1.0 / 60.0);
    }
    static eng::AudioSourceAuthoring& AddSource(eng::GameObject& o, const char* clip) {
        auto& s = o.AddScript<eng::AudioSourceAuthoring>();
        s.clip = eng::AudioClipRef{clip};
        // With playOnAwake off, a recorded voice can only come from a player script and not from
        // the source waking up.
        s.playOnAwake = false;
        return s;
    }
    std::vector<std::string> Played() const { return output->PlayedClips(); }
};

// Each load of a scene with a player used to add one more persistent copy, doubling clicks and
// music. The newest click player stays (the scene's buttons were handed that one); music with
// the same pieces plays on undisturbed, music with other pieces takes over.
TEST_F(AudioPlayers, OnePlayerOfEachKindSurvivesSceneChanges) {
    // Each call builds new objects under the same names, as loading the scene again would; the
    // piece decides whether the new music counts as the same as the old.
    auto MakeScene = [](const char* piece) {
        auto scene = std::make_unique<eng::Scene>("Menu");
        scene->CreateObject("ClickPlayer").AddScript<BasicAudioPlayer>();
        eng::GameObject& music = scene->CreateObject("Music");
        AddSource(music, "").group = eng::AudioMixerGroup::Music;
        music.AddScript<MusicAudioPlayer>().musicClips = {eng::AudioClipRef{piece}};
        return scene;
    };
    // Names come in root order, so the list also tells which object joined the persistent scene
    // last.
    auto Survivors = [&] {
        std::vector<std::string> names;
        for (const auto& root : runtime->PersistentScene().Roots()) names.push_back(root->name);
        return names;
    };
    runtime->ReplaceScene(MakeScene("sounds/test/MusicA.wav"));
    // Looked up before the first frame, because starting moves the object out of the active scene.
    eng::GameObject* player = runtime->ActiveScene().Find("ClickPlayer");
    ASSERT_TRUE(player);
    // MakeScene gave the click player no source, so one must have been added for it by now.
    EXPECT_TRUE(player->GetScript<eng::AudioSourceAuthoring>());
    Frame();  // start: off to the persistent scene
    EXPECT_EQ(Survivors(), (std::vector<std::string>{"ClickPlayer", "Music"}));
    ASSERT_EQ(Played(), (std::vector<std::string>{"sounds/test/MusicA.wav"}));

    for (int load = 0; load < 3; ++load) {
        runtime->ReplaceScene(MakeScene("sounds/test/MusicA.wav"));
        eng::GameObject* newest = runtime->ActiveScene().Find("ClickPlayer");
        Frame();
        // The old click player is gone and the new one joined at the end, which turns ClickPlayer,
        // Music into Music, ClickPlayer; the music that stayed keeps its place on later loads.
        EXPECT_EQ(Survivors(), (std::vector<std::string>{"Music", "ClickPlayer"})) << load;
        EXPECT_EQ(runtime->PersistentScene().Roots().back().get(), newest) << load;
        EXPECT_EQ(output->voices.size(), 1u) << "the same music plays on";
        EXPECT_TRUE(output->voices[0].playing);
    }

    runtime->ReplaceScene(MakeScene("sounds/test/MusicB.wav"));
    Frame();
    EXPECT_EQ(runtime->PersistentScene().Roots().size(), 2u);
    ASSERT_EQ(Played(), (std::vector<std::string>{"sounds/test/MusicA.wav", "sounds/test/MusicB.wav"}));
    // Voice 0 is MusicA, stopped by the takeover although nothing finished it; only MusicB is left
    // playing.
    EXPECT_FALSE(output->voices[0].playing);
    EXPECT_EQ(output->Playing(), 1);
}

TEST_F(AudioPlayers, ClickWhileTheLastStillSoundsRestartsIt) {
    auto scene = std::make_unique<eng::Scene>("Menu");
    eng::GameObject& playerObject = scene->CreateObject("ClickPlayer");
    AddSource(playerObject, "sounds/test/Click.wav");
    BasicAudioPlayer& player = playerObject.AddScript<BasicAudioPlayer>();
    runtime->ReplaceScene(std::move(scene));
    Frame();
    EXPECT_TRUE(output->voices.empty());  // the click sound does not play by itself

    player.Play();
    // There is no frame between the two calls, so the restart has to happen inside Play itself:
    // voice 0 is cut off and voice 1 begins.
    player.Play();
    ASSERT_EQ(Played(), (std::vector<std::string>{"sounds/test/Click.wav", "sounds/test/Click.wav"}));
    EXPECT_FALSE(output->voices[0].playing);
    EXPECT_TRUE(output->voices[1].playing);

    // A clip played once over it leaves the click as the source's clip.
    player.Play(eng::AudioClipRef{"sounds/test/Death.wav"});
    // The one-off clip gets voice 2 and sounds over the click, where a plain Play would have cut
    // voice 1 off.
    EXPECT_TRUE(output->voices[1].playing);
    EXPECT_TRUE(output->voices[2].playing);
    player.Play();
    EXPECT_EQ(output->voices.back().clip, "sounds/test/Click.wav");
}

TEST_F(AudioPlayers, MusicFollowsItselfWhenItIsTheOnlyPiece) {
    auto scene = std::make_unique<eng::Scene>("Menu");
    eng::GameObject& o = scene->CreateObject("Music");
    AddSource(o, "").group = eng::AudioMixerGroup::Music;
    o.AddScript<MusicAudioPlayer>().musicClips = {eng::AudioClipRef{"sounds/test/MusicA.wav"}};
    runtime->ReplaceScene(std::move(scene));
    Frame();
    ASSERT_EQ(Played(), (std::vector<std::string>{"sounds/test/MusicA.wav"}));
    Frame(3);
    EXPECT_EQ(output->voices.size(), 1u);  // nothing new while it plays

    // The loop variable is the expected voice total: one piece has played already, so the first
    // pass ends with 2 and the last with 4.
    for (int piece = 2; piece <= 4; ++piece) {
        output->FinishAll();
        Frame();
        ASSERT_EQ(output->voices.size(), size_t(piece));
        EXPECT_EQ(output->voices.back().clip, "sounds/test/MusicA.wav");
    }
    EXPECT_EQ(runtime->PersistentScene().Roots().size(), 1u);
}

TEST_F(AudioPlayers, MusicPicksAtRandomAndMayRepeatAPiece) {
    // A fixed seed makes the shared generator give the same sequence in each run, so the checks on
    // random picks below do not come and go.
    eng::SharedRandom::InitState(12345);
    auto scene = std::make_unique<eng::Scene>("Menu");
    eng::GameObject& o = scene->CreateObject("Music");
    // No source is added here, and the pieces are still expected to play, so the player must
    // manage without one from the scene.
    o.AddScript<MusicAudioPlayer>().musicClips = {eng::AudioClipRef{"sounds/test/MusicA.wav"},
                                                  eng::AudioClipRef{"sounds/test/MusicB.wav"}};
    runtime->ReplaceScene(std::move(scene));
    Frame();
    for (int i = 0; i < 40; ++i) {
        output->FinishAll();
        Frame();
    }
    std::vector<std::string> played = Played();
    // One piece from the first frame and one for each of the 40 finished ones.
    ASSERT_EQ(played.size(), 41u);
    EXPECT_EQ(std::set<std::string>(played.begin(), played.end()),
              (std::set<std::string>{"sounds/test/MusicA.wav", "sounds/test/MusicB.wav"}));
    // Strict alternation between A and B would pass the set check above; one equal pair of
    // neighbours rules it out.
    bool repeated = false;
    for (size_t i = 1; i < played.size(); ++i) repeated = repeated || played[i] == played[i - 1];
    EXPECT_TRUE(repeated);
}

TEST_F(AudioPlayers, MusicWithoutPiecesStaysQuiet) {
    auto scene = std::make_unique<eng::Scene>("Menu");
    scene->CreateObject("Music").AddScript<MusicAudioPlayer>();
    runtime->ReplaceScene(std::move(scene));
    // Several frames, so that both the start and the later looks for a next piece run with an
    // empty list.
    Frame(3);
    EXPECT_TRUE(output->voices.empty());
}

TEST_F(AudioPlayers, InstallerBindsTheMixerManagerAndTheSharedClickPlayerByItsIdentifier) {
    std::string pattern = (std::filesystem::temp_directory_path() / "audio-installer-XXXXXX").string();
    std::filesystem::path folder = mkdtemp(pattern.data());
    eng::StoredSettings settings(folder / "settings.json");
    eng::AudioMixer mixer;

    auto scene = std::make_unique<eng::Scene>("Level1");
    // The buttons stand before the installer: injection waits for every binding.
    eng::GameObject& startButton = scene->CreateObject("StartButton");
    eng::Button& button = startButton.AddScript<eng::Button>();
    ButtonClickedSoundPlayer& first = startButton.AddScript<ButtonClickedSoundPlayer>();
    // This object has no Button, so its sound is asked for directly through PlaySound further
    // down.
    ButtonClickedSoundPlayer& second = scene->CreateObject("QuitButton").AddScript<ButtonClickedSoundPlayer>();
    eng::GameObject& audio = scene->CreateObject("Audio");
    AudioMixerManager& manager = audio.AddScript<AudioMixerManager>();
    manager.mixer = &mixer;
    manager.settings = &settings;
    eng::GameObject& clickObject = scene->CreateObject("ClickPlayer");
    AddSource(clickObject, "sounds/test/Click.wav");
    BasicAudioPlayer& click = clickObject.AddScript<BasicAudioPlayer>();
    AudioInstaller& installer = scene->CreateObject("Installers").AddScript<AudioInstaller>();
    // The installer's fields must be set before ReplaceScene, since the references are already
    // injected when that call returns, before any frame.
    installer.audioMixerManager = &manager;
    installer.buttonSoundPlayer = &click;
    // The move below empties the pointer but leaves the scene object where it is, so this
    // reference can still find its container.
    eng::Scene& running = *scene;
    runtime->ReplaceScene(std::move(scene));

    EXPECT_EQ(first.audioPlayer, &click);
    EXPECT_EQ(second.audioPlayer, &click);
    eng::Container* container = injection->ContainerOf(running);
    ASSERT_TRUE(container);
    EXPECT_EQ(container->Resolve<AudioMixerManager>(), &manager);
    EXPECT_EQ(container->Resolve<BasicAudioPlayer>("buttonSoundPlayer"), &click);
    // The click player is bound under its identifier only; asking by type alone finds nothing.
    EXPECT_EQ(container->Resolve<BasicAudioPlayer>(), nullptr);

    Frame();  // the manager's start applies the stored volumes
    // The settings file is new, so full volume here shows that the manager's start ran and stored
    // the default.
    EXPECT_EQ(settings.GetFloat("MasterVolume", -1), 1.0f);
    button.Press();  // the click sound listens to its button
    second.PlaySound();
    EXPECT_EQ(first.button, &button);
    EXPECT_EQ(Played(), (std::vector<std::string>{"sounds/test/Click.wav", "sounds/test/Click.wav"}));
    // Two buttons made two clicks through one shared player, so the second cut the first off.
    EXPECT_EQ(output->Playing(), 1);

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
