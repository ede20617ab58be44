#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ecs/Ecs.h"

namespace eng {

class GameObject;
class IBaker;
enum class TransformUsageFlags : uint8_t;

// The bakers of the game, one per authoring class.
class BakerRegistry {
public:
    template <class TBaker>
    void Register() {
        Add(std::make_unique<TBaker>());
    }
    void Add(std::unique_ptr<IBaker> baker);
    const std::vector<IBaker*>& BakersFor(const std::type_info& authoringType) const;

private:
    std::unordered_map<std::type_index, std::vector<IBaker*>> byType_;
    std::vector<std::unique_ptr<IBaker>> owned_;
};

// Builds template entities from template object trees. Each tree becomes a template entity
// (tagged Prefab) with one entity per object, children linked to their moving ancestor, and the
// whole tree in the root's linked group; referenced templates are built once and shared.
class BakeContext {
public:
    BakeContext(EntityManager& manager, const BakerRegistry& bakers);

    // The template entity of a template's root object, built on first request.
    Entity BakeTemplate(const GameObject& root);
    // The entity of any object of an already started tree (or of another template's root).
    Entity EntityFor(const GameObject* object, TransformUsageFlags usage);

    // `object` (below `into`, in the tree being built) shares `into`'s entity instead of having
    // one: no entity, transform or group slot of its own. Only before the tree's entities exist
    // (from a baker's FoldObjects).
    void Fold(const GameObject& object, const GameObject& into, int32_t index);
    // The index `object` was folded with; 0 for an object with its own entity.
    int32_t FoldIndexOf(const GameObject* object) const;
    // The object whose entity `object` was folded into; null for an object with its own entity.
    const GameObject* FoldedInto(const GameObject* object) const;

    EntityManager& Manager() { return manager_; }
    void Warn(const GameObject* object, const std::string& message);
    // Warnings, one line each: "<template path>: <object>: message".
    const std::vector<std::string>& Warnings() const { return warnings_; }
    // Called with each warning as it is made (e.g. to log it); optional.
    std::function<void(const std::string&)> onWarning;

private:
    struct ObjectState {
        Entity entity;
        bool dynamic = false;
        const GameObject* treeRoot = nullptr;
    };
    struct FoldState {
        const GameObject* into = nullptr;
        int32_t index = 0;
    };
    void BakeTree(const GameObject& root);
    void AddTransforms(const GameObject& root);
    void BakeColliders(const GameObject& root);

    EntityManager& manager_;
    const BakerRegistry& bakers_;
    std::unordered_map<const GameObject*, ObjectState> objects_;
    std::unordered_map<const GameObject*, Entity> templates_;
    std::unordered_map<const GameObject*, FoldState> folded_;
    std::vector<std::string> warnings_;
};

}  // namespace eng
