#pragma once

namespace eng {

// A short-lived look: the entity is drawn for `Seconds` of world time after `BornAt`, which
// RenderFlashSystem stamps on the first world update that sees the entity (negative until then).
struct RenderFlash {
    float Seconds = 0;
    double BornAt = -1;

    // Drawn at world time `time`? A flash not stamped yet has just appeared.
    bool IsVisible(double time) const { return BornAt < 0 || time - BornAt < double(Seconds); }
};

}  // namespace eng
