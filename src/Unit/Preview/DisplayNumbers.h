#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Figures the catalogue shows as whole numbers: toward zero; NaN shows as 0 and values beyond
// the int range (infinities included) stop at its ends.
inline int32_t TruncateForDisplay(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
