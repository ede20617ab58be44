#pragma once
namespace eng {

class Input;

// Where input comes from: the window, or a script in tests and headless runs.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Applies what happened since the last call. The loop calls it once per frame, right after
    // Input::BeginFrame.
    virtual void Pump(Input& input) = 0;
};

}  // namespace eng
