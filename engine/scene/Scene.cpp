/*
 * Owns object trees through unique_ptrs held in a parent's child list or in roots_, and copies,
 * moves, frees and searches them. Copying takes two passes: CopyTree builds the new tree and
 * records which copy stands for which original, then RemapVisitor redirects the copied scripts'
 * references with those maps. building_ hides the runtime in the meantime, and ObjectCreated is
 * called once the copy is complete and placed.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "engine/scene/ReferenceVisitor.h"
#include "engine/scene/SceneRuntime.h"

namespace eng {

namespace {

struct CopyMaps {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Script*, Script*> scripts;
    std::vector<Script*> copies;
};

// Points references at the copies of their targets; references leaving the copied tree stay.
class RemapVisitor final : public ReferenceVisitor {
public:
    explicit RemapVisitor(const CopyMaps& maps) : maps_(maps) {}
    void VisitObject(GameObject*& ref) override {
        // Null is never a key, so a null reference stays null.
        auto it = maps_.objects.find(ref);
        if (it != maps_.objects.end()) ref = it->second;
    }
    void VisitScript(Script*& ref) override {
        auto it = maps_.scripts.find(ref);
        if (it != maps_.scripts.end()) ref = it->second;
    }

private:
    const CopyMaps& maps_;
};

const GameObject* FindActiveByName(const GameObject& o, std::string_view name) {
    // An inactive object hides its whole subtree from the search, even children whose own flag is
    // set.
    if (!o.ActiveSelf()) return nullptr;
    if (o.name == name) return &o;
    for (const auto& c : o.Children())
        if (const GameObject* f = FindActiveByName(*c, name)) return f;
    return nullptr;
}

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

// Clearing here frees the objects while the scene's other members still exist.
Scene::~Scene() { roots_.clear(); }

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    assert(!parent || parent->scene_ == this);
    std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name)));
    object->parent_ = parent;
    auto& siblings = parent ? parent->children_ : roots_;
    siblings.push_back(std::move(object));
    // The reference survives later growth of the list, since the vector moves the unique_ptrs and
    // not the objects.
    return *siblings.back();
}

static GameObject& CopyTree(Scene& scene, const GameObject& original, GameObject* parent, CopyMaps& maps) {
    GameObject& copy = scene.CreateObject(original.name, parent);
    copy.SetActive(original.ActiveSelf());
    const Transform& from = original.GetTransform();
    Transform& to = copy.GetTransform();
    to.localPosition = from.localPosition;
    to.localRotation = from.localRotation;
    to.localScale = from.localScale;
    maps.objects[&original] = &copy;
    for (const auto& s : original.Scripts()) {
        std::unique_ptr<Script> c = s->Type().Clone(*s);
        // A type that can be neither copied nor default-constructed cannot be instantiated.
        if (!c) continue;
        Script& added = copy.AddScript(std::move(c), s->Type());
        // A script that was left out gets no entry, so references to it in the copies keep
        // pointing at the original.
        maps.scripts[s.get()] = &added;
        maps.copies.push_back(&added);
    }
    for (const auto& child : original.Children()) CopyTree(scene, *child, &copy, maps);
    return copy;
}

// Placed straight under a parent inside the original, the copy would join a child list that
// CopyTree is still walking.
GameObject& Scene::CopyIn(const GameObject& original, GameObject* parent) {
    assert(!parent || parent->scene_ == this);
    CopyMaps maps;
    // Copied as a root first: the parent may lie inside the original's own subtree.
    GameObject& copy = CopyTree(*this, original, nullptr, maps);
    if (parent) copy.GetTransform().SetParent(&parent->GetTransform(), false);
    RemapVisitor remap(maps);
    // Remapping waits for the full maps, because an early script may refer to an object copied
    // after it.
    for (Script* s : maps.copies) s->Type().VisitReferences(static_cast<void*>(s), remap);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent) {
    ++building_;
    GameObject& copy = CopyIn(original, parent);
    --building_;
    // LiveRuntime gives null until building_ is back at zero, so this must follow the decrement.
    if (SceneRuntime* runtime = LiveRuntime()) runtime->ObjectCreated(copy);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, const float3& position, const quaternion& rotation,
                               GameObject* parent) {
    // Placed before the callbacks, so that Awake sees where the copy stands.
    ++building_;
    GameObject& copy = CopyIn(original, parent);
    copy.GetTransform().SetPositionAndRotation(position, rotation);
    --building_;
    if (SceneRuntime* runtime = LiveRuntime()) runtime->ObjectCreated(copy);
    return copy;
}

void Scene::MoveRoot(GameObject& root, Scene& target) {
    assert(root.scene_ == this && !root.parent_);
    if (&target == this) return;
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == &root; });
    if (it == roots_.end()) return;
    // Ownership is taken out before the erase, which would otherwise destroy the tree.
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots_.erase(it);
    std::vector<GameObject*> stack{owned.get()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Each object keeps its own scene pointer, so the whole tree has to be walked.
        o->scene_ = &target;
        for (const auto& c : o->children_) stack.push_back(c.get());
    }
    target.roots_.push_back(std::move(owned));
}

void Scene::DestroyImmediate(GameObject& object) {
    assert(object.scene_ == this);
    auto& siblings = SiblingsOf(object);
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &object; });
    // Erasing the unique_ptr frees the object and its subtree, so `object` dangles from here on.
    if (it != siblings.end()) siblings.erase(it);
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& r : roots_)
            if (const GameObject* f = FindActiveByName(*r, nameOrPath)) return const_cast<GameObject*>(f);
        return nullptr;
    }
    // "A/B/C" splits into root "A" and "B/C" for FindChild. If one root named A has no active
    // match, the next one of that name is tried.
    std::string_view first = nameOrPath.substr(0, slash), rest = nameOrPath.substr(slash + 1);
    for (const auto& r : roots_) {
        if (r->name != first) continue;
        GameObject* f = r->FindChild(rest);
        if (f && f->ActiveInHierarchy()) return f;
    }
    return nullptr;
}

std::vector<std::unique_ptr<GameObject>>& Scene::SiblingsOf(GameObject& object) {
    return object.parent_ ? object.parent_->children_ : roots_;
}

}  // namespace eng
