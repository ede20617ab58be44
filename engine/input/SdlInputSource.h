#pragma once
// Input from an SDL window. The loop polls SDL's events itself (it also needs the window's and
// the interface's) and hands each to Handle; Pump then applies them in order.
//
// Mouse positions are flipped to the bottom-left origin and scaled to pixels on high-density
// displays; touches get small reused finger ids. The mouse events SDL makes up from touches are
// kept, so code written for the mouse also works on a touch screen.
//
// Built only when SDL2 is found (BATTLE_HAS_SDL2).
#include <cstdint>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

class SdlInputSource : public InputSource {
public:
    explicit SdlInputSource(SDL_Window* window);
    // A fixed screen instead of a window, for translating events without one.
    SdlInputSource(int widthPixels, int heightPixels, float pixelsPerPoint = 1.0f);

    void Handle(const SDL_Event& event);
    void Pump(Input& input) override;

    // KeyCode::None for keys the game does not name.
    static KeyCode TranslateKey(std::int32_t sdlKeycode);

private:
    struct Screen {
        float width = 0.0f;   // pixels
        float height = 0.0f;  // pixels
        float pixelsPerPoint = 1.0f;
    };
    struct Finger {
        std::int64_t touchDevice;
        std::int64_t finger;
        int id;
    };

    Screen CurrentScreen() const;
    float2 FromWindowPoint(int x, int y) const;
    float2 FromNormalized(float x, float y) const;
    int FingerId(std::int64_t touchDevice, std::int64_t finger, bool create);
    void ReleaseFinger(int id);

    SDL_Window* window_ = nullptr;
    Screen fixed_;
    std::vector<Finger> fingers_;
    std::vector<InputEvent> pending_;
};

}  // namespace eng
