#pragma once
#include <cstdint>
#include <span>

#include "engine/scene/ScriptType.h"

namespace eng {

// The anchors a model declares, in order. Specialise beside the model's anchor enum:
//   template <> struct eng::AttachmentAnchorValues<AnchorIds> {
//       static constexpr AnchorIds values[] = {AnchorIds::RightHand};
//   };
template <class TAnchor>
struct AttachmentAnchorValues;

// Baking-time script on an object attached to an animated model: the anchor chosen in the
// editor. A model's own initializer derives from it and adds nothing:
//   class RiflemanAttachmentInitializer : public eng::AttachmentInitializer<AnchorIdsRifleman> {};
template <class TAnchor>
class AttachmentInitializer : public Script {
public:
    using Anchor = TAnchor;

    TAnchor anchor{};

    // The anchor's position among the model's anchors; 0 when it is none of them.
    int32_t AnchorIndex() const {
        std::span<const TAnchor> values(AttachmentAnchorValues<TAnchor>::values);
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] == anchor) return int32_t(i);
        return 0;
    }

    // A template, so that derived initializers inherit the field without declaring their own.
    template <class S>
    static void Describe(ScriptType<S>& t) {
        t.Field("anchor", &AttachmentInitializer::anchor);
    }
};

}  // namespace eng
