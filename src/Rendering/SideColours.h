#pragma once
#include "Combat/CountryOwner.h"
#include "engine/math/Math.h"

// The colour each side's units are tinted with, chosen to stay apart from each other and from
// the grass on a small screen. Owners without a colour of their own draw as authored (white).
class SideColours {
public:
    static eng::float4 Of(CountryOwner owner);
    // How bright a wreck is against a living unit.
    static constexpr float WreckBrightness = 0.35f;
};
