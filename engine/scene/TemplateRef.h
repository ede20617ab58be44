#pragma once
#include <string>

namespace eng {

class GameObject;

// A field naming a template by its content path ("shells/RifleBullet"); the loader resolves it to
// the template's root object, which lives as long as the content database. Empty when unset.
struct TemplateRef {
    std::string path;
    const GameObject* root = nullptr;

    bool IsSet() const { return root != nullptr; }
    explicit operator bool() const { return IsSet(); }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

}  // namespace eng
