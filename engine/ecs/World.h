#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/ecs/SystemBase.h"

namespace eng {

namespace detail {
template <class T, class = void>
struct DeclaredGroup {
    using type = SimulationSystemGroup;
};
template <class T>
struct DeclaredGroup<T, std::void_t<typename T::UpdateInGroup>> {
    using type = typename T::UpdateInGroup;
};
template <class T, class = void>
struct DeclaredAfter {
    using type = TypeList<>;
};
template <class T>
struct DeclaredAfter<T, std::void_t<typename T::UpdateAfter>> {
    using type = typename T::UpdateAfter;
};
template <class T, class = void>
struct DeclaredBefore {
    using type = TypeList<>;
};
template <class T>
struct DeclaredBefore<T, std::void_t<typename T::UpdateBefore>> {
    using type = typename T::UpdateBefore;
};
template <class T>
constexpr int DeclaredPin() {
    if constexpr (requires { T::OrderFirst; }) {
        if (T::OrderFirst) return -1;
    }
    if constexpr (requires { T::OrderLast; }) {
        if (T::OrderLast) return 1;
    }
    return 0;
}
template <class... Ts>
std::vector<std::type_index> TypeIds(TypeList<Ts...>*) {
    return {std::type_index(typeid(Ts))...};
}
std::string Demangle(const char* name);
}  // namespace detail

// An entity world: its entities, its systems and groups, and its clock.
class World {
public:
    explicit World(std::string name = "Default World");
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const std::string& Name() const { return name_; }
    EntityManager& GetEntityManager() { return entityManager_; }
    WorldTime& Time() { return time_; }

    // Creates a system (and its declared group, if missing), runs its OnCreate and returns it.
    template <class T>
    T& AddSystem() {
        if (T* existing = GetExistingSystem<T>()) return *existing;
        ComponentSystemGroup* group = nullptr;
        if constexpr (!std::is_same_v<T, SimulationSystemGroup>) {
            group = &AddSystem<typename detail::DeclaredGroup<T>::type>();
        }
        auto system = std::make_unique<T>();
        T* raw = system.get();
        Entry entry;
        entry.system = std::move(system);
        entry.type = std::type_index(typeid(T));
        entry.group = group;
        entry.after = detail::TypeIds(static_cast<typename detail::DeclaredAfter<T>::type*>(nullptr));
        entry.before = detail::TypeIds(static_cast<typename detail::DeclaredBefore<T>::type*>(nullptr));
        entry.pin = detail::DeclaredPin<T>();
        Register(std::move(entry), detail::Demangle(typeid(T).name()));
        raw->OnCreate();
        return *raw;
    }
    template <class T>
    T* GetExistingSystem() const {
        auto it = byType_.find(std::type_index(typeid(T)));
        return it == byType_.end() ? nullptr : static_cast<T*>(entries_[it->second].system.get());
    }
    SystemBase* GetExistingSystem(std::type_index type) const;

    // Orders every group's members from their declarations. Returns an empty string, or a
    // message naming the systems of an ordering cycle.
    std::string SortSystems();
    // Advances the clock by one frame and updates the simulation group.
    void Update(float deltaTime);

    SimulationSystemGroup& Simulation() { return AddSystem<SimulationSystemGroup>(); }
    // The order systems update in, for logs and tests: one name per line, indented by depth.
    std::string DescribeOrder();

    // The world the scene scripts talk to.
    static World* DefaultGameObjectInjectionWorld;

private:
    struct Entry {
        std::unique_ptr<SystemBase> system;
        std::type_index type = typeid(void);
        ComponentSystemGroup* group = nullptr;
        std::vector<std::type_index> after, before;
        int pin = 0;
    };
    void Register(Entry entry, std::string name);

    std::string name_;
    EntityManager entityManager_;
    WorldTime time_;
    std::vector<Entry> entries_;
    std::unordered_map<std::type_index, size_t> byType_;
    bool sorted_ = false;
};

}  // namespace eng
