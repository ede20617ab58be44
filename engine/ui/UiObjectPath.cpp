/*
 * Builds an object's path by putting each parent's name in front, up to the root.
 */
#include "engine/ui/UiObjectPath.h"

#include "engine/scene/GameObject.h"

namespace eng {

std::string UiObjectPath(const GameObject& object) {
    std::string path = object.name;
    for (const GameObject* p = object.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

}  // namespace eng
