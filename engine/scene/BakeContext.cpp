/*
 * Turns trees of GameObjects into prefab entities by running the bakers registered for each
 * script's type. A tree is baked in passes: folds, entities, scripts, colliders, then transforms.
 * Bakers ask for entities through EntityFor, which bakes a referenced tree on demand and records
 * which objects move. Those marks decide who gets transform components, so transforms come last
 * and are written again if a finished tree gains a moving object.
 */
#include "engine/scene/BakeContext.h"

#include <typeindex>

#include "engine/physics/PhysicsCollider.h"
#include "engine/scene/Baker.h"
#include "engine/scene/ColliderAuthoring.h"
#include "engine/scene/GameObject.h"
#include "engine/transforms/TransformComponents.h"

namespace eng {

void BakerRegistry::Add(std::unique_ptr<IBaker> baker) {
    // The raw pointer is taken before the move below empties `baker`; it stays good because owned_
    // keeps the object itself in place on the heap.
    byType_[std::type_index(baker->AuthoringType())].push_back(baker.get());
    owned_.push_back(std::move(baker));
}

// Matches the exact type: a script of a derived class does not pick up bakers registered for its
// base. Bakers of one type come back in the order they were added.
const std::vector<IBaker*>& BakerRegistry::BakersFor(const std::type_info& authoringType) const {
    static const std::vector<IBaker*> none;
    auto it = byType_.find(std::type_index(authoringType));
    return it == byType_.end() ? none : it->second;
}

BakeContext::BakeContext(EntityManager& manager, const BakerRegistry& bakers) : manager_(manager), bakers_(bakers) {}

namespace {
// Visits a parent before its children, siblings in order.
template <class F>
void PreOrder(const GameObject& object, F&& fn) {
    fn(object);
    for (const auto& child : object.Children()) PreOrder(*child, fn);
}

const GameObject& TreeRootOf(const GameObject& object) {
    const GameObject* o = &object;
    while (o->Parent()) o = o->Parent();
    return *o;
}

std::string PathOf(const GameObject& object) {
    std::string path = object.name;
    for (const GameObject* p = object.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}
}  // namespace

// Bakes a root once and hands out the same entity on later calls, keyed by the object's address.
Entity BakeContext::BakeTemplate(const GameObject& root) {
    if (auto it = templates_.find(&root); it != templates_.end()) return it->second;
    BakeTree(root);
    return templates_[&root];
}

Entity BakeContext::EntityFor(const GameObject* object, TransformUsageFlags usage) {
    if (!object) return Entity::Null();
    // Folds may chain: with a finger folded into a hand and the hand into an arm, asking for the
    // finger yields the arm's entity. Fold refuses an object folded into itself, which would keep
    // this loop from ending.
    for (auto f = folded_.find(object); f != folded_.end(); f = folded_.find(object)) object = f->second.into;
    auto it = objects_.find(object);
    if (it == objects_.end()) {
        // An object of a tree not built yet: a referenced template.
        BakeTree(TreeRootOf(*object));
        it = objects_.find(object);
    }
    // Dynamic is sticky: one request for it is enough, and later requests with other flags do not
    // take it back.
    if (usage == TransformUsageFlags::Dynamic && !it->second.dynamic) {
        it->second.dynamic = true;
        // A finished tree gets its transforms again; a tree being built gets them at its end.
        if (templates_.count(it->second.treeRoot)) AddTransforms(*it->second.treeRoot);
    }
    return it->second.entity;
}

void BakeContext::Fold(const GameObject& object, const GameObject& into, int32_t index) {
    if (objects_.count(&object) || &object == &into) return;  // too late, or not below
    // Folding the same object again replaces the earlier target and index.
    folded_[&object] = FoldState{&into, index};
}

// An object that is not folded also gives 0, the same as one folded at index 0; FoldedInto tells
// the two apart.
int32_t BakeContext::FoldIndexOf(const GameObject* object) const {
    auto it = folded_.find(object);
    return it == folded_.end() ? 0 : it->second.index;
}

// Gives the direct target, one step along a chain, whereas EntityFor follows it to the end.
const GameObject* BakeContext::FoldedInto(const GameObject* object) const {
    auto it = folded_.find(object);
    return it == folded_.end() ? nullptr : it->second.into;
}

void BakeContext::Warn(const GameObject* object, const std::string& message) {
    // For a barrel under a turret under a tank the line reads "Tank: Tank/Turret/Barrel: message".
    std::string line = object ? PathOf(TreeRootOf(*object)) + ": " + PathOf(*object) + ": " + message : message;
    warnings_.push_back(line);
    if (onWarning) onWarning(line);
}

void BakeContext::BakeTree(const GameObject& root) {
    // Folds first, then entities, so that bakers may refer to any object of the tree.
    PreOrder(root, [&](const GameObject& o) {
        for (const auto& script : o.Scripts()) {
            for (IBaker* baker : bakers_.BakersFor(typeid(*script))) baker->RunFold(*this, o, *script);
        }
    });
    std::vector<const GameObject*> order;
    PreOrder(root, [&](const GameObject& o) {
        // A folded object gets no entity of its own; EntityFor leads to that of its target.
        if (folded_.count(&o)) return;
        Entity e = manager_.CreateEntity<Prefab>();
        // Registered before any baker's Run, so two trees that refer to each other find these
        // entries instead of baking one another without end.
        objects_[&o] = ObjectState{e, false, &root};
        order.push_back(&o);
    });
    auto group = manager_.AddBuffer<LinkedEntityGroup>(objects_[&root].entity);
    for (const GameObject* o : order) group.Add({{}, objects_[o].entity});

    PreOrder(root, [&](const GameObject& o) {
        const bool folded = folded_.count(&o) > 0;
        // Gathered over all scripts, so an object warns once however many bakers were passed over.
        bool skipped = false;
        for (const auto& script : o.Scripts()) {
            for (IBaker* baker : bakers_.BakersFor(typeid(*script))) {
                if (folded && !baker->BakesFoldedObjects()) {
                    skipped = true;
                    continue;
                }
                baker->Run(*this, o, *script);
            }
        }
        if (skipped) Warn(&o, "a part of an animated model carries only its shapes; its other scripts are not baked");
    });
    // Must precede AddTransforms: it marks the owners of bodies as dynamic, and templates_ has no
    // entry for this root yet, so EntityFor leaves the transforms to the call below.
    BakeColliders(root);
    templates_[&root] = objects_[&root].entity;
    AddTransforms(root);
}

void BakeContext::AddTransforms(const GameObject& root) {
    // Transforms relative to the nearest moving ancestor; a template root is placed where its
    // object stands.
    std::function<void(const GameObject&, const GameObject*)> visit = [&](const GameObject& o,
                                                                         const GameObject* movingAncestor) {
        const GameObject* nextAncestor = movingAncestor;
        auto found = objects_.find(&o);
        // Objects that are not dynamic, or are folded, get no transform components, but the walk
        // goes on through them with the same moving ancestor.
        if (found != objects_.end() && found->second.dynamic) {
            ObjectState& state = found->second;
            float4x4 world = o.GetTransform().LocalToWorld();
            float4x4 rootWorld = root.GetTransform().LocalToWorld();
            float4x4 inTemplate = math::inverse(rootWorld) * world;
            // The product above is the identity for the root itself, which would lose its
            // placement, so its own local values are used.
            if (&o == &root) inTemplate = math::trs(o.GetTransform().localPosition, o.GetTransform().localRotation,
                                                    o.GetTransform().localScale);
            LocalTransform local;
            if (movingAncestor) {
                // Takes in the still objects between the two: without rotation or scale, a barrel
                // at (0,0,1) on a still mount at (0,2,0) under a moving tank gets the local
                // position (0,2,1) and the tank as Parent.
                float4x4 relative = math::inverse(movingAncestor->GetTransform().LocalToWorld()) * world;
                local = LocalTransform::FromPositionRotationScale(math::position(relative), math::rotation(relative),
                                                                  math::scale(relative).x);
                manager_.AddComponentData(state.entity, Parent{objects_[movingAncestor].entity});
            } else {
                local = LocalTransform::FromPositionRotationScale(math::position(inTemplate), math::rotation(inTemplate),
                                                                  math::scale(inTemplate).x);
            }
            manager_.AddComponentData(state.entity, local);
            manager_.AddComponentData(state.entity, LocalToWorld{inTemplate});
            nextAncestor = &o;
        }
        for (const auto& child : o.Children()) visit(*child, nextAncestor);
    };
    visit(root, nullptr);
}

// Gathers the shapes of the whole tree into one body on the root, except that a collider with
// separateBody puts its shape on its own object.
void BakeContext::BakeColliders(const GameObject& root) {
    std::unordered_map<const GameObject*, PhysicsCollider> bodies;
    PreOrder(root, [&](const GameObject& o) {
        for (auto* c : o.GetScripts<ColliderAuthoringBase>()) {
            const GameObject& owner = c->separateBody ? o : root;
            // Shape placement in the owner's space.
            float4x4 toOwner = math::inverse(owner.GetTransform().LocalToWorld()) * o.GetTransform().LocalToWorld();
            quaternion orientation = math::rotation(toOwner);
            // Sizes follow the x scale alone, while the centre goes through the full matrix.
            float scale = math::scale(toOwner).x;
            float3 center = math::transform(toOwner, c->center);
            ColliderShape shape;
            if (auto* s = dynamic_cast<SphereColliderAuthoring*>(c)) {
                shape = ColliderShape::Sphere(center, s->radius * scale);
            } else if (auto* b = dynamic_cast<BoxColliderAuthoring*>(c)) {
                // Boxes are given by half extents: size (2,1,4) at scale 3 becomes (3,1.5,6).
                shape = ColliderShape::Box(center, b->size * 0.5f * scale, orientation);
            } else if (auto* p = dynamic_cast<CapsuleColliderAuthoring*>(c)) {
                shape = ColliderShape::CapsuleAlongAxis(center, p->radius * scale, p->height * scale, p->direction);
                // The shape's own orientation, which lays the capsule along its axis, applies
                // first, then the object's rotation in the owner's space.
                shape.Orientation = math::mul(orientation, shape.Orientation);
            } else {
                continue;
            }
            // The body's entry appears with its first shape, so an owner whose colliders were all
            // of unhandled types gets no collider component.
            if (!bodies[&owner].Add(shape)) Warn(&o, "more collider shapes than one body holds; extra ones dropped");
        }
    });
    for (auto& [owner, collider] : bodies) {
        Entity e = EntityFor(owner, TransformUsageFlags::Dynamic);
        manager_.AddComponentData(e, collider);
    }
}

}  // namespace eng
