#pragma once
// Input written ahead of time, one list of events per frame: for tests and the headless runner.
#include <deque>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/input/InputSource.h"

namespace eng {

class ScriptedInputSource : public InputSource {
public:
    // Queues the events of one frame after those already queued; an empty list is a quiet frame.
    void QueueFrame(std::vector<InputEvent> events);
    // Applies the next queued frame; with nothing queued, nothing changes.
    void Pump(Input& input) override;
    std::size_t QueuedFrames() const { return frames_.size(); }

private:
    std::deque<std::vector<InputEvent>> frames_;
};

}  // namespace eng
