#include "GameRunner.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <ostream>

#include "BattleSession.h"
#include "GameScreen.h"
#include "RunnerStart.h"
#include "engine/audio/AudioDevice.h"
#include "Settings/LocaleSetter.h"
#include "engine/core/Application.h"
#include "engine/core/StoredSettings.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/Window.h"
#include "engine/localization/LocalizationSettings.h"

namespace {

// Polls the window's events into the game's input; false when the player asked to quit.
bool PollEvents(eng::SdlInputSource& input) {
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) quit = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) quit = true;
        input.Handle(event);
    }
    return !quit;
}

}  // namespace

void GameRunner::ApplyStoredLanguage(eng::LocalizationSettings& localization, const eng::StoredSettings& settings) {
    // The string tables are read now, so the first frame already shows the stored language.
    localization.InitializationOperation();
    localization.Update();
    if (!settings.HasKey(LocaleSetter::localeKey)) return;
    const int index = settings.GetInt(LocaleSetter::localeKey);
    const auto& locales = localization.AvailableLocales();
    // As the language buttons do: an index outside the list selects nothing.
    if (index >= 0 && size_t(index) < locales.size()) localization.SetSelectedLocale(locales[size_t(index)]);
}

int GameRunner::Run(const GameOptions& options, std::ostream& out, std::ostream& err) {
    RunnerStart runner(out, err);
    if (!runner.Open(options.contentDir, options.workers)) return 2;
    if (!runner.HasScene(options.startScene)) return 2;
    BattleSession& session = runner.Session();
    // The main menu restores the stored language; a scene started directly skips the menu.
    ApplyStoredLanguage(eng::LocalizationSettings::Default(), eng::StoredSettings::Default());

    GameScreenSettings ss;
    ss.width = options.width;
    ss.height = options.height;
    std::string why;
    std::unique_ptr<GameScreen> screen = GameScreen::Open(session, ss, why);
    if (!screen) {
        err << "battle: " << why << "\n";
        return 2;
    }
    // Without a sound device the game runs silent (AudioDevice says why once).
    eng::AudioDevice::Open();
    int code = 0;

    {
        eng::SdlInputSource input(screen->Window().Handle());
        session.Loop().SetInputSource(&input);
        int64_t frames = 0;
        std::string screenshotError;
        bool screenshotWritten = false;
        session.Loop().render = [&] {
            screen->Draw();
            // The screen is read before it is shown, after that the back buffer is undefined.
            if (!options.screenshot.empty() && frames + 1 == options.frames)
                screenshotWritten = screen->WriteScreenshot(options.screenshot, screenshotError);
        };

        if (!runner.LoadScene(options.startScene)) {
            session.Loop().render = nullptr;
            session.Loop().SetInputSource(nullptr);
            eng::AudioDevice::Close();
            return 2;
        }

        eng::Application::ClearQuitRequest();
        const double frequency = double(SDL_GetPerformanceFrequency());
        uint64_t last = SDL_GetPerformanceCounter();
        // The first frame, and any after a stall (a window drag, a debugger), counts as one
        // ordinary frame so the game does not leap ahead.
        double frameSeconds = BattleSession::FrameSeconds;
        while (options.frames < 0 || frames < options.frames) {
            if (!PollEvents(input)) break;
            session.Loop().Frame(frameSeconds);
            // Shown only after the frame's end: a scene capture reads the finished screen then.
            screen->Present();
            ++frames;
            if (eng::Application::QuitRequested()) break;
            const uint64_t now = SDL_GetPerformanceCounter();
            frameSeconds = double(now - last) / frequency;
            if (frameSeconds > 0.25) frameSeconds = BattleSession::FrameSeconds;
            last = now;
        }
        eng::Application::ClearQuitRequest();
        session.Loop().render = nullptr;
        session.Loop().SetInputSource(nullptr);

        out << "scene: " << session.Runtime().ActiveScene().Name() << "\n";
        out << "frames: " << frames << "\n";
        if (screenshotWritten) out << "screenshot: " << options.screenshot << "\n";
        if (!screenshotError.empty()) {
            err << "battle: " << screenshotError << "\n";
            code = 2;
        }
    }
    eng::AudioDevice::Close();
    return code;
}
