#pragma once

namespace eng {

// Where a voice sounds from, as the output's position effect takes it: `angle` in degrees
// clockwise from straight ahead (90 = right, 270 = left) and `distance` from 0 (at the listener,
// full level) to 1 (too far to hear). The default is no placement: centred, undimmed.
struct VoicePlacement {
    float angle = 0;
    float distance = 0;

    bool IsCentred() const { return angle == 0 && distance == 0; }
    friend bool operator==(const VoicePlacement&, const VoicePlacement&) = default;
};

}  // namespace eng
