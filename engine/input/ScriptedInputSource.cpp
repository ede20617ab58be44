/*
 * Replays queued lists of events first in, first out: a Pump applies the front list and drops it.
 */
#include "engine/input/ScriptedInputSource.h"

#include "engine/input/Input.h"

namespace eng {

void ScriptedInputSource::QueueFrame(std::vector<InputEvent> events) { frames_.push_back(std::move(events)); }

void ScriptedInputSource::Pump(Input& input) {
    if (frames_.empty()) return;
    for (const InputEvent& event : frames_.front()) input.Apply(event);
    frames_.pop_front();
}

}  // namespace eng
