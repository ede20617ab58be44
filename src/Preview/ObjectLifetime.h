#pragma once
#include <memory>

#include "engine/scene/ScriptType.h"

namespace eng {
class GameObject;
}

// Tells whoever holds a reference into a running scene whether the object is still there: the
// flag turns false when the object (or the scene holding it) is freed, so a stale pointer is
// recognised without being followed. Attached on demand and never copied along with its object:
// a copy gets a fresh one of its own.
class ObjectLifetime : public eng::Script {
public:
    ObjectLifetime() = default;
    ObjectLifetime(const ObjectLifetime&) = delete;
    ObjectLifetime& operator=(const ObjectLifetime&) = delete;
    ~ObjectLifetime() override { *alive_ = false; }

    // The object's flag, attaching the watcher the first time.
    static std::shared_ptr<const bool> Watch(eng::GameObject& object);

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
