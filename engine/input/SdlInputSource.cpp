/*
 * Translates SDL events into the engine's own, and is compiled only when BATTLE_HAS_SDL2 is
 * defined. Handle appends the translation to pending_, and Pump applies the list in order of
 * arrival and empties it. Positions are converted in Handle, using the screen size at that moment,
 * from SDL's top-left origin to pixels counted from the bottom left. fingers_ ties SDL's device
 * and finger pair to a small id, from finger down until finger up or loss of focus.
 */
#include "engine/input/SdlInputSource.h"

#ifdef BATTLE_HAS_SDL2

#include <SDL.h>

#include <algorithm>

#include "engine/input/Input.h"

namespace eng {

SdlInputSource::SdlInputSource(SDL_Window* window) : window_(window) {}

// Takes a fixed screen for use without a window. A scale of zero or less becomes 1, since it would
// collapse or mirror the positions.
SdlInputSource::SdlInputSource(int widthPixels, int heightPixels, float pixelsPerPoint)
    : fixed_{static_cast<float>(widthPixels), static_cast<float>(heightPixels),
             pixelsPerPoint > 0.0f ? pixelsPerPoint : 1.0f} {}

// Asked anew for each conversion, so a resize or a move to a display of another density is picked
// up.
SdlInputSource::Screen SdlInputSource::CurrentScreen() const {
    if (!window_) return fixed_;
    int points = 0, pointsHigh = 0, pixels = 0, pixelsHigh = 0;
    SDL_GetWindowSize(window_, &points, &pointsHigh);
#if SDL_VERSION_ATLEAST(2, 26, 0)
    // Older SDL lacks this call, so the drawable size stands in for it below.
    SDL_GetWindowSizeInPixels(window_, &pixels, &pixelsHigh);
#else
    SDL_GL_GetDrawableSize(window_, &pixels, &pixelsHigh);
#endif
    // With no usable pixel size, points are taken as pixels, which makes the scale 1.
    if (pixels <= 0 || pixelsHigh <= 0) {
        pixels = points;
        pixelsHigh = pointsHigh;
    }
    // 1600 pixels across 800 points give a scale of 2. The width alone decides it, and a width of
    // zero must not be divided by.
    const float scale = points > 0 ? static_cast<float>(pixels) / static_cast<float>(points) : 1.0f;
    return {static_cast<float>(pixels), static_cast<float>(pixelsHigh), scale};
}

// Scales points to pixels, then flips y. On a screen 600 high at scale 1, y 0 becomes 599 and y
// 599 becomes 0; the extra 1 keeps the top row inside the screen.
float2 SdlInputSource::FromWindowPoint(int x, int y) const {
    const Screen screen = CurrentScreen();
    return {static_cast<float>(x) * screen.pixelsPerPoint,
            screen.height - 1.0f - static_cast<float>(y) * screen.pixelsPerPoint};
}

// Maps 0..1 onto the first to the last pixel: x 1 on a width of 800 gives 799, and y 0, the top,
// gives height - 1. The clamp keeps an empty screen from giving negative positions.
float2 SdlInputSource::FromNormalized(float x, float y) const {
    const Screen screen = CurrentScreen();
    return {x * std::max(screen.width - 1.0f, 0.0f), (1.0f - y) * std::max(screen.height - 1.0f, 0.0f)};
}

// Returns the id of a known finger, a new one if `create` is set, or else -1. With ids 0, 1 and 2
// held, lifting 1 frees it, and the next finger down gets 1 again.
int SdlInputSource::FingerId(std::int64_t touchDevice, std::int64_t finger, bool create) {
    for (const Finger& f : fingers_)
        if (f.touchDevice == touchDevice && f.finger == finger) return f.id;
    if (!create) return -1;
    int id = 0;  // the lowest id no finger holds
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) ++id;
    fingers_.push_back({touchDevice, finger, id});
    return id;
}

void SdlInputSource::ReleaseFinger(int id) {
    std::erase_if(fingers_, [id](const Finger& f) { return f.id == id; });
}

// The three ranges rely on letters, digits and F keys being consecutive in both SDL and KeyCode:
// SDLK_c is 2 past SDLK_a, and A + 2 is C. Reordering KeyCode within a range would break this.
// Keys not listed become None, which Handle drops.
KeyCode SdlInputSource::TranslateKey(std::int32_t key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

namespace {

// SDL numbers the middle button before the right one and the game does the opposite, so an offset
// would not do. Other buttons give -1 and are ignored.
int GameButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

void SdlInputSource::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) break;  // held keys stay held; repeats are not presses
            const KeyCode key = TranslateKey(event.key.keysym.sym);
            if (key == KeyCode::None) break;
            pending_.push_back(event.type == SDL_KEYDOWN ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key));
            break;
        }
        case SDL_MOUSEMOTION:
            pending_.push_back(InputEvent::MouseMove(FromWindowPoint(event.motion.x, event.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = GameButton(event.button.button);
            if (button < 0) break;
            // The position goes in ahead of the button, so the click takes effect with the pointer
            // already where it happened, even if no motion event came first.
            pending_.push_back(InputEvent::MouseMove(FromWindowPoint(event.button.x, event.button.y)));
            pending_.push_back(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseButtonDown(button)
                                                                 : InputEvent::MouseButtonUp(button));
            break;
        }
        case SDL_MOUSEWHEEL: {
#if SDL_VERSION_ATLEAST(2, 0, 18)
            // Precise amounts keep the fractions of a step that smooth wheels and trackpads
            // report.
            float2 amount(event.wheel.preciseX, event.wheel.preciseY);
#else
            float2 amount(static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y));
#endif
            // SDL marks a reversed ("natural") wheel as flipped; negating it keeps the signs
            // InputEvent promises.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
            pending_.push_back(InputEvent::Scroll(amount));
            break;
        }
        case SDL_FINGERDOWN: {
            const int id = FingerId(event.tfinger.touchId, event.tfinger.fingerId, true);
            pending_.push_back(InputEvent::TouchBegin(id, FromNormalized(event.tfinger.x, event.tfinger.y)));
            break;
        }
        case SDL_FINGERMOTION: {
            const int id = FingerId(event.tfinger.touchId, event.tfinger.fingerId, false);
            // A finger not in the list, such as one still down after focus was lost, is ignored
            // until it goes down again.
            if (id >= 0)
                pending_.push_back(InputEvent::TouchMove(id, FromNormalized(event.tfinger.x, event.tfinger.y)));
            break;
        }
        case SDL_FINGERUP: {
            const int id = FingerId(event.tfinger.touchId, event.tfinger.fingerId, false);
            if (id < 0) break;
            pending_.push_back(InputEvent::TouchEnd(id, FromNormalized(event.tfinger.x, event.tfinger.y)));
            // Only now may the id be reused. A new finger can take it before the next Pump,
            // because Input no longer counts the lifted touch as active by then.
            ReleaseFinger(id);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while another window has focus never reach us.
                pending_.push_back(InputEvent::ReleaseAll());
                // ReleaseAll cancels the touches in Input, so their ids are forgotten here as
                // well; later motion or lifting of those fingers then finds no id.
                fingers_.clear();
            }
            break;
        default:
            break;
    }
}

void SdlInputSource::Pump(Input& input) {
    for (const InputEvent& event : pending_) input.Apply(event);
    pending_.clear();
}

}  // namespace eng

#endif  // BATTLE_HAS_SDL2
