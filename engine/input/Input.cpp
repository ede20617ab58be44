/*
 * Folds a stream of input events into state the game can query during a frame. BeginFrame clears
 * the flags and deltas that last one frame and moves touches to their next phase; Apply then
 * changes the state one event at a time, and the getters only read it. Events have to be applied
 * after BeginFrame, or their down and up flags are wiped before the game sees them.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace eng {

namespace {

// Leaves out None and Count. Count is also the size of keys_, so a key that passes is a valid
// index.
bool IsKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }

bool IsOver(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

}  // namespace

Input& Input::Default() {
    static Input instance;
    return instance;
}

void Input::BeginFrame() {
    for (ButtonState& key : keys_) key.down = key.up = false;
    for (ButtonState& button : mouseButtons_) button.down = button.up = false;
    mouseScrollDelta_ = float2(0.0f);

    // Touches that ended have had their frame and go now. This must come before the loop, which
    // turns pending ends into real ones: the other way round they would be erased unseen.
    std::erase_if(touches_, [](const TouchState& s) { return IsOver(s.touch.phase); });
    for (TouchState& state : touches_) {
        state.touch.deltaPosition = float2(0.0f);
        // A tap that begins and lifts within frame 1 reads Began in frame 1, Ended in frame 2, and
        // is gone in frame 3.
        if (state.endPending) {
            state.touch.phase = state.endsAs;
            state.endPending = false;
        } else {
            state.touch.phase = TouchPhase::Stationary;
        }
    }
}

// A press of a button already held is ignored, so `down` is not raised again in a later frame.
// Release mirrors this for `up`.
void Input::Press(ButtonState& state) {
    if (state.held) return;
    state.held = true;
    state.down = true;
}

void Input::Release(ButtonState& state) {
    if (!state.held) return;
    state.held = false;
    state.up = true;
}

// Finds the touch a finger is still making. One that is over or waiting to end is passed over, so
// an id reused within the frame starts a new touch while the old one finishes. The pointer goes
// into touches_ and must not be kept past an insertion or removal.
Input::TouchState* Input::FindActiveTouch(int fingerId) {
    for (TouchState& state : touches_)
        if (state.touch.fingerId == fingerId && !IsOver(state.touch.phase) && !state.endPending) return &state;
    return nullptr;
}

// Deltas add up over the frame: moves from x 10 to 13 and then to 18 give 3 + 5 = 8. A touch in
// its first frame stays Began even if it moves.
void Input::MoveTouch(TouchState& state, float2 position) {
    Touch& touch = state.touch;
    touch.deltaPosition += position - touch.position;
    touch.position = position;
    if (touch.phase != TouchPhase::Began && touch.deltaPosition != float2(0.0f)) touch.phase = TouchPhase::Moved;
}

void Input::EndTouch(TouchState& state, TouchPhase phase) {
    if (state.touch.phase == TouchPhase::Began) {
        // Began must be seen for a whole frame, or a quick tap is lost.
        state.endPending = true;
        state.endsAs = phase;
    } else {
        state.touch.phase = phase;
    }
}

void Input::Apply(const InputEvent& event) {
    using Type = InputEvent::Type;
    const bool validButton = event.button >= 0 && event.button < kMouseButtonCount;
    switch (event.type) {
        case Type::KeyDown:
            if (IsKey(event.key)) Press(keys_[static_cast<std::size_t>(event.key)]);
            break;
        case Type::KeyUp:
            if (IsKey(event.key)) Release(keys_[static_cast<std::size_t>(event.key)]);
            break;
        case Type::MouseButtonDown:
            if (validButton) Press(mouseButtons_[static_cast<std::size_t>(event.button)]);
            break;
        case Type::MouseButtonUp:
            if (validButton) Release(mouseButtons_[static_cast<std::size_t>(event.button)]);
            break;
        case Type::MouseMove:
            mousePosition_ = event.value;
            break;
        case Type::Scroll:
            // Several wheel events in one frame add up.
            mouseScrollDelta_ += event.value;
            break;
        case Type::TouchBegin:
            if (TouchState* active = FindActiveTouch(event.fingerId)) {
                MoveTouch(*active, event.value);  // a repeated begin: the finger is already down
            } else {
                TouchState added;
                added.touch = Touch{event.fingerId, event.value, float2(0.0f), TouchPhase::Began};
                touches_.push_back(added);
            }
            break;
        case Type::TouchMove:
            if (TouchState* state = FindActiveTouch(event.fingerId)) MoveTouch(*state, event.value);
            break;
        case Type::TouchEnd:
            if (TouchState* state = FindActiveTouch(event.fingerId)) {
                // Move first: MoveTouch may set the phase to Moved, which would overwrite Ended if
                // it ran second.
                MoveTouch(*state, event.value);
                EndTouch(*state, TouchPhase::Ended);
            }
            break;
        case Type::TouchCancel:
            // A cancel carries no position, so the touch ends where it last was.
            if (TouchState* state = FindActiveTouch(event.fingerId)) EndTouch(*state, TouchPhase::Canceled);
            break;
        case Type::ReleaseAll:
            for (ButtonState& key : keys_) Release(key);
            for (ButtonState& button : mouseButtons_) Release(button);
            // Touches already over or about to end keep the ending they have, so a lifted finger
            // is not turned into a canceled one.
            for (TouchState& state : touches_)
                if (!IsOver(state.touch.phase) && !state.endPending) EndTouch(state, TouchPhase::Canceled);
            break;
    }
}

// The range check comes first, so None or an out-of-range key reads as not pressed instead of
// indexing the array.
bool Input::GetKey(KeyCode key) const { return IsKey(key) && keys_[static_cast<std::size_t>(key)].held; }
bool Input::GetKeyDown(KeyCode key) const { return IsKey(key) && keys_[static_cast<std::size_t>(key)].down; }
bool Input::GetKeyUp(KeyCode key) const { return IsKey(key) && keys_[static_cast<std::size_t>(key)].up; }

bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < kMouseButtonCount && mouseButtons_[static_cast<std::size_t>(button)].held;
}
bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtonCount && mouseButtons_[static_cast<std::size_t>(button)].down;
}
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtonCount && mouseButtons_[static_cast<std::size_t>(button)].up;
}

// Returns a copy. Indices shift when ended touches are erased, so follow a finger across frames by
// its fingerId.
Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= touchCount()) return Touch{};
    return touches_[static_cast<std::size_t>(index)].touch;
}

}  // namespace eng
