#pragma once
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/ecs/Ecs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TemplateRef.h"

namespace eng {

// What a baker needs of an object's entity: nothing, or the transform of a moving entity (local
// transform, world matrix, and the parent link to the nearest moving ancestor).
enum class TransformUsageFlags : uint8_t { None = 0, Dynamic = 1 };

class BakeContext;

class IBaker {
public:
    virtual ~IBaker() = default;
    virtual const std::type_info& AuthoringType() const = 0;
    // Before any entity of the tree exists: lets the baker fold descendants into its object.
    virtual void RunFold(BakeContext& context, const GameObject& object, const Script& authoring) {
        (void)context, (void)object, (void)authoring;
    }
    virtual void Run(BakeContext& context, const GameObject& object, const Script& authoring) = 0;
    // Whether the baker bakes scripts on folded objects (onto the entity they were folded into);
    // others are not run there, since what they make would land on the wrong entity.
    virtual bool BakesFoldedObjects() const { return false; }
};

// Turns the values of one authoring script class into components when a template is built:
//   class ShellBaker : public eng::Baker<ShellAuthoring> {
//       void Bake(const ShellAuthoring& a) override {
//           Entity e = GetEntity(eng::TransformUsageFlags::Dynamic);
//           AddComponent(e, ShellComponent{...});
//       }
//   };
// A baker runs for scripts of exactly its authoring class.
template <class TAuthoring>
class Baker : public IBaker {
public:
    virtual void Bake(const TAuthoring& authoring) = 0;
    // Runs before the tree's entities are made; a baker whose object stands for descendants
    // (an animated model for its moving parts) folds them here with Fold.
    virtual void FoldObjects(const TAuthoring& authoring) { (void)authoring; }

    const std::type_info& AuthoringType() const final { return typeid(TAuthoring); }
    void RunFold(BakeContext& context, const GameObject& object, const Script& authoring) final {
        context_ = &context;
        object_ = &object;
        FoldObjects(static_cast<const TAuthoring&>(authoring));
        context_ = nullptr;
        object_ = nullptr;
    }
    void Run(BakeContext& context, const GameObject& object, const Script& authoring) final {
        context_ = &context;
        object_ = &object;
        Bake(static_cast<const TAuthoring&>(authoring));
        context_ = nullptr;
        object_ = nullptr;
    }

protected:
    // The entity of the object being baked.
    Entity GetEntity(TransformUsageFlags usage);
    // The entity of another object of the same tree, or the root entity of a referenced template
    // (built on demand). An unset reference gives the null entity.
    Entity GetEntity(const GameObject* object, TransformUsageFlags usage);
    Entity GetEntity(const TemplateRef& ref, TransformUsageFlags usage) { return GetEntity(ref.root, usage); }

    template <class T>
    void AddComponent(Entity e, const T& value = T{}) {
        this->Manager().AddComponentData(e, value);
    }
    template <class T>
    DynamicBuffer<T> AddBuffer(Entity e) {
        return this->Manager().template AddBuffer<T>(e);
    }
    template <class T>
    void AddComponentObject(Entity e, std::shared_ptr<T> object) {
        this->Manager().AddComponentObject(e, std::move(object));
    }
    const GameObject& GetGameObject() const { return *object_; }
    // Folds `descendant` into this baker's object: it gets no entity of its own, and bakers on it
    // bake onto this object's entity, where FoldIndex() tells them which part (1, 2, ...) they bake.
    void Fold(const GameObject& descendant, int32_t index);
    // The part index the object being baked was folded with; 0 when it has its own entity.
    int32_t FoldIndex() const;
    // Where the object being baked stands in its entity's space: a folded part's rest place in
    // the object it was folded into; identity for an object with its own entity.
    float4x4 PlacementInEntity() const;
    // A load-time warning that names the template being built.
    void Warn(const std::string& message);
    EntityManager& Manager();

private:
    BakeContext* context_ = nullptr;
    const GameObject* object_ = nullptr;
};

}  // namespace eng

#include "engine/scene/BakeContext.h"

namespace eng {
template <class TAuthoring>
Entity Baker<TAuthoring>::GetEntity(TransformUsageFlags usage) {
    return context_->EntityFor(object_, usage);
}
template <class TAuthoring>
Entity Baker<TAuthoring>::GetEntity(const GameObject* object, TransformUsageFlags usage) {
    return object ? context_->EntityFor(object, usage) : Entity::Null();
}
template <class TAuthoring>
void Baker<TAuthoring>::Fold(const GameObject& descendant, int32_t index) {
    context_->Fold(descendant, *object_, index);
}
template <class TAuthoring>
int32_t Baker<TAuthoring>::FoldIndex() const {
    return context_->FoldIndexOf(object_);
}
template <class TAuthoring>
float4x4 Baker<TAuthoring>::PlacementInEntity() const {
    const GameObject* into = context_->FoldedInto(object_);
    if (!into) return float4x4(1.0f);
    return math::inverse(into->GetTransform().LocalToWorld()) * object_->GetTransform().LocalToWorld();
}
template <class TAuthoring>
void Baker<TAuthoring>::Warn(const std::string& message) {
    context_->Warn(object_, message);
}
template <class TAuthoring>
EntityManager& Baker<TAuthoring>::Manager() {
    return context_->Manager();
}
}  // namespace eng
