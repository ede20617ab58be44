#pragma once

struct Constants {
    // Height above a target's position that weapons aim at.
    static constexpr float defaltSizeOffset = 1.25f;
};
