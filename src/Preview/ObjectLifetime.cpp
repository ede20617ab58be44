/*
 * Hands out an object's shared lifetime flag, reusing an attached watcher so that its holders
 * share one flag.
 */
#include "Preview/ObjectLifetime.h"

#include "engine/scene/GameObject.h"

std::shared_ptr<const bool> ObjectLifetime::Watch(eng::GameObject& object) {
    ObjectLifetime* watch = object.GetScript<ObjectLifetime>();
    if (!watch) watch = &object.AddScript<ObjectLifetime>();
    return watch->alive_;
}
