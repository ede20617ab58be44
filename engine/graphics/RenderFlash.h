#pragma once
#include <cmath>
#include <limits>

namespace eng {

// A short-lived look: the entity is drawn for `Seconds` of world time after `BornAt`, which
// RenderFlashSystem stamps on the first world update that sees the entity (negative until then).
struct RenderFlash {
    float Seconds = 0;
    double BornAt = -1;
    // How long the entity's own sound plays from BornAt: read from its sound source once, when
    // the flash system first needs it, so the per-frame scan does not visit every sound source.
    // NaN until read; minus infinity when it plays nothing that ends by itself.
    float SoundSeconds = std::numeric_limits<float>::quiet_NaN();

    // Drawn at world time `time`? A flash not stamped yet has just appeared.
    bool IsVisible(double time) const { return BornAt < 0 || time - BornAt < double(Seconds); }
    bool SoundRead() const { return !std::isnan(SoundSeconds); }
    bool IsSounding(double time) const { return time - BornAt < double(SoundSeconds); }
};

}  // namespace eng
