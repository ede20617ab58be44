#pragma once
#include <memory>

#include "engine/audio/AudioOutput.h"

namespace eng {

// The process's sound output. Until Open succeeds everything plays into silence, so the game
// runs the same without sound. Main thread only.
class AudioDevice {
public:
    // Opens the sound device. When none opens, says so once (an error line) and stays silent.
    static bool Open();
    // Back to silence; voices of the device end.
    static void Close();
    static bool IsOpen();

    static AudioOutput& Output();
    // Replaces the output (a recording one in tests); null restores silence.
    static void SetOutput(std::unique_ptr<AudioOutput> output);
};

}  // namespace eng
