#pragma once
#include "engine/animation/AttachmentAnchor.h"
#include "engine/scene/Baker.h"

namespace eng {

// Bakes an attachment initializer into the attached object's AttachmentAnchor. Registered once
// per model's initializer: registry.Register<eng::AttachmentBaker<RiflemanAttachmentInitializer>>().
template <class TInitializer>
class AttachmentBaker : public Baker<TInitializer> {
public:
    void Bake(const TInitializer& initializer) override {
        Entity e = this->GetEntity(TransformUsageFlags::Dynamic);
        this->AddComponent(e, AttachmentAnchor{initializer.AnchorIndex()});
    }
};

}  // namespace eng
