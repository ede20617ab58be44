#pragma once
#include <cstdint>

namespace eng {

// On an object attached to an animated model: the index of the model anchor it follows.
struct AttachmentAnchor {
    int32_t anchorIndex = 0;
};

}  // namespace eng
