#pragma once
#include <cstdint>

#include "engine/animation/AttachmentInitializer.h"

// The attachment anchors of the rifleman model.
enum class AnchorIdsRifleman : int32_t { RightHand = 0 };

template <>
struct eng::AttachmentAnchorValues<AnchorIdsRifleman> {
    static constexpr AnchorIdsRifleman values[] = {AnchorIdsRifleman::RightHand};
};
