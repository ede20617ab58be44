/*
 * Hands hand-made SDL events to SdlInputSource and checks what Input reports after the
 * translation. Handle collects events, and Pump passes them on once the input frame has begun, so
 * several events can land in one frame. The checks cover key, button and wheel mapping, the change
 * to pixel coordinates with y pointing up, and the small ids given to fingers. Without
 * BATTLE_HAS_SDL2 the tests are not compiled.
 */
#include "engine/input/SdlInputSource.h"

#ifdef BATTLE_HAS_SDL2

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace eng {
namespace {

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(SdlInputSourceTest, TranslatesKeysMouseAndWheel) {
    SdlInputSource source(800, 600, 2.0f);  // a high-density screen: 400 x 300 points
    Input input;
    source.Handle(Key(SDL_KEYDOWN, SDLK_w));
    source.Handle(Key(SDL_KEYDOWN, SDLK_F5));
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 10;
    click.button.y = 0;  // top row of the window
    source.Handle(click);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    source.Handle(wheel);
    input.BeginFrame();
    source.Pump(input);

    EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::F5));
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    // SDL's right button arrives as button 1. The click at (10, 0) is scaled by 2 to x = 20, and
    // the top row becomes 600 - 1 - 0 = 599 because y counts from the bottom.
    EXPECT_EQ(input.mousePosition(), float2(20.0f, 599.0f));
    // A flipped wheel has its sign reversed, so 1.5 arrives as -1.5.
    EXPECT_EQ(input.mouseScrollDelta(), float2(0.0f, -1.5f));

    // An auto-repeat must not count as a fresh press, but the key stays held.
    source.Handle(Key(SDL_KEYDOWN, SDLK_w, /*repeat=*/true));
    input.BeginFrame();
    source.Pump(input);
    EXPECT_FALSE(input.GetKeyDown(KeyCode::W));
    EXPECT_TRUE(input.GetKey(KeyCode::W));
}

TEST(SdlInputSourceTest, FingersGetSmallReusedIds) {
    // Odd sizes make the positions whole: fractions map onto 0 to 100 and 0 to 200, so x 0.5 gives
    // 50 and y 0.0, the top, gives 200.
    SdlInputSource source(101, 201);
    Input input;
    source.Handle(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.0f));
    source.Handle(Finger(SDL_FINGERDOWN, 42, 0.0f, 1.0f));
    input.BeginFrame();
    source.Pump(input);
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).position, float2(50.0f, 200.0f));
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(input.GetTouch(1).position, float2(0.0f, 0.0f));

    source.Handle(Finger(SDL_FINGERUP, 9001, 0.5f, 0.0f));
    source.Handle(Finger(SDL_FINGERDOWN, 5, 1.0f, 0.5f));
    input.BeginFrame();
    source.Pump(input);
    // A second BeginFrame without a pump retires the lifted finger, leaving SDL finger 42 with id
    // 1 first and the new finger after it.
    input.BeginFrame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
    EXPECT_EQ(input.GetTouch(1).fingerId, 0);  // the lifted finger's id is free again
    EXPECT_EQ(input.GetTouch(1).position, float2(100.0f, 100.0f));
}

}  // namespace
}  // namespace eng

#endif  // BATTLE_HAS_SDL2
