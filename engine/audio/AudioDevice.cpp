/*
 * Keeps one process-wide output and answers with a silent one while none is set, so callers can
 * play without asking whether a device opened. A reference from Output holds only until the output
 * is replaced or closed.
 */
#include "engine/audio/AudioDevice.h"

#include <string>

#include "engine/audio/SdlAudioOutput.h"
#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
struct DeviceState {
    SilentAudioOutput silent;
    std::unique_ptr<AudioOutput> output;
    bool open = false;
    bool failureReported = false;
};
DeviceState& State() {
    static DeviceState state;
    return state;
}
}  // namespace

bool AudioDevice::Open() {
    DeviceState& s = State();
    if (s.open) return true;
    std::string error;
    std::unique_ptr<SdlAudioOutput> sdl = SdlAudioOutput::Open(&error);
    if (!sdl) {
        // Each call tries the device again; just the error line is held back. An output given to
        // SetOutput stays in place when opening fails.
        if (!s.failureReported) Log::Error("no sound device (" + error + "); the game runs without sound");
        s.failureReported = true;
        return false;
    }
    s.output = std::move(sdl);
    s.open = true;
    return true;
}

void AudioDevice::Close() {
    DeviceState& s = State();
    s.output.reset();
    s.open = false;
}

bool AudioDevice::IsOpen() { return State().open; }

AudioOutput& AudioDevice::Output() {
    DeviceState& s = State();
    return s.output ? *s.output : static_cast<AudioOutput&>(s.silent);
}

void AudioDevice::SetOutput(std::unique_ptr<AudioOutput> output) {
    DeviceState& s = State();
    s.output = std::move(output);
    // A given output does not count as an open device, so a later Open still tries and, on
    // success, replaces it.
    s.open = false;
}

}  // namespace eng
