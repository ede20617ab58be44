/*
 * Bakes the children of marked scene objects into entities and destroys those entities later.
 * BakeScene gathers the active markers, notes which entities already exist, bakes the children
 * through one shared BakeContext, and tags whatever is new in the manager. Comparing before and
 * after means the bakers need not report what they made. DestroySceneEntities works from the tag
 * alone, so it needs neither the scene nor a list kept from baking.
 */
#include "engine/scene/EntityContent.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/BakeContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneEntityTag.h"

namespace eng {

namespace {

// Index in the high half, version in the low: index 3, version 2 gives 0x0000000300000002. An
// index that returns with another version is thus a different key.
std::uint64_t Key(Entity e) { return (std::uint64_t(std::uint32_t(e.Index)) << 32) | std::uint32_t(e.Version); }

// An inactive object hides its whole subtree, markers included.
void FindMarked(GameObject& object, std::vector<GameObject*>& out) {
    if (!object.ActiveSelf()) return;
    if (object.GetScript<EntityContent>()) {
        out.push_back(&object);
        return;  // its children are data; markers inside them mean nothing more
    }
    for (const auto& c : object.Children()) FindMarked(*c, out);
}

}  // namespace

int EntityContent::BakeScene(Scene& scene, EntityManager& manager, const BakerRegistry& bakers) {
    std::vector<GameObject*> marked;
    for (const auto& r : scene.Roots()) FindMarked(*r, marked);
    if (marked.empty()) return 0;

    std::unordered_set<std::uint64_t> before;
    for (Entity e : manager.GetAllEntities()) before.insert(Key(e));

    BakeContext context(manager, bakers);
    context.onWarning = [](const std::string& line) { Log::Error("Baking: " + line); };
    for (GameObject* marker : marked) {
        // Each child is baked as a tree of its own, standing where it stands in the world, so
        // that references between children resolve to each other's entities.
        struct Moved {
            GameObject* object;
            float3 position;
            quaternion rotation;
            float scale;
        };
        std::vector<Moved> children;
        for (const auto& c : marker->Children()) {
            const Transform& t = c->GetTransform();
            children.push_back({c.get(), t.localPosition, t.localRotation, t.localScale});
        }
        // All children are detached before the first is baked; their local values were saved above
        // because detaching can change them.
        for (const Moved& m : children) m.object->GetTransform().SetParent(nullptr, true);
        std::vector<Entity> roots;
        for (const Moved& m : children) roots.push_back(context.BakeTemplate(*m.object));
        for (Entity root : roots) {
            // Live entities, not templates: the whole linked group loses the template tag.
            std::vector<Entity> group;
            // Copied out first: removing a component while walking the buffer could move it.
            for (const LinkedEntityGroup& member : manager.GetBuffer<LinkedEntityGroup>(root)) group.push_back(member.Value);
            for (Entity e : group)
                if (manager.HasComponent<Prefab>(e)) manager.RemoveComponent<Prefab>(e);
        }
        for (const Moved& m : children) {
            Transform& t = m.object->GetTransform();
            t.SetParent(&marker->GetTransform(), false);
            t.localPosition = m.position;
            t.localRotation = m.rotation;
            t.localScale = m.scale;
        }
        marker->SetActive(false);
    }

    int made = 0;
    for (Entity e : manager.GetAllEntities()) {
        if (before.count(Key(e))) continue;
        manager.AddComponent<SceneEntityTag>(e);
        ++made;
    }
    return made;
}

void EntityContent::DestroySceneEntities(EntityManager& manager) {
    // Template entities keep their Prefab tag, which queries skip by default, hence IncludePrefab.
    EntityQuery query =
        QueryBuilder().WithAll<SceneEntityTag>().WithOptions(EntityQueryOptions::IncludePrefab).Build(manager);
    std::vector<Entity> entities = query.ToEntityArray();
    manager.DestroyEntity(entities);
}

}  // namespace eng
