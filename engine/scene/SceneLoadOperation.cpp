/*
 * Stores the scene name that SceneRuntime later builds the scene from.
 */
#include "engine/scene/SceneLoadOperation.h"

namespace eng {

SceneLoadOperation::SceneLoadOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}

SceneLoadOperation::~SceneLoadOperation() = default;

}  // namespace eng
