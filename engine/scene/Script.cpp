#include "engine/scene/Script.h"

#include "engine/scene/GameObject.h"

namespace eng {

Transform& Script::GetTransform() const { return gameObject_->GetTransform(); }

bool Script::IsActiveAndEnabled() const { return enabled_ && gameObject_->ActiveInHierarchy(); }

}  // namespace eng
