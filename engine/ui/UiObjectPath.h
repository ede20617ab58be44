#pragma once
#include <string>

namespace eng {

class GameObject;

// "Canvas/Panel/Button": the object's names from its root, for error lines.
std::string UiObjectPath(const GameObject& object);

}  // namespace eng
