/*
 * Registers systems, sorts each group's members and runs them once per frame. AddSystem passes a
 * new system to Register, which stores it in entries_, lists it in its group and clears sorted_.
 * The next Update sorts again if needed, advances the clock and updates the simulation group,
 * which passes the call down through nested groups. Systems read the one WorldTime their World
 * owns.
 */
#include "engine/ecs/World.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace eng {

World* World::DefaultGameObjectInjectionWorld = nullptr;

// Falls back to the raw name when demangling fails. Only a leading eng:: is cut, so
// eng::RenderFlashSystem becomes RenderFlashSystem. The demangler's buffer comes from malloc,
// hence the free.
std::string detail::Demangle(const char* name) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && demangled ? demangled : name;
    std::free(demangled);
    if (result.rfind("eng::", 0) == 0) result = result.substr(5);
    return result;
}

// world_ is set in World::Register, after the constructor has run, so OnCreate is the earliest
// place a system can call this.
const WorldTime& SystemBase::Time() const { return world_->Time(); }

void SystemBase::Update() {
    if (Enabled) OnUpdate();
}

void ComponentSystemGroup::OnUpdate() {
    for (SystemBase* s : systems_) s->Update();
}

// Runs the members in steps of Timestep and carries the remainder to the next frame. With a
// Timestep of 0.02 and 0.05 accumulated, two steps run and 0.01 stays. Members read the step from
// the shared clock, so DeltaTime is swapped during the loop and restored after it.
void FixedStepSimulationSystemGroup::OnUpdate() {
    WorldTime& time = GetWorld().Time();
    accumulated_ += time.DeltaTime;
    float frameDelta = time.DeltaTime;
    int steps = 0;
    while (accumulated_ >= Timestep && steps < MaxStepsPerFrame) {
        accumulated_ -= Timestep;
        ++steps;
        time.DeltaTime = Timestep;
        ComponentSystemGroup::OnUpdate();
    }
    // At the step cap the backlog is dropped, so one long frame does not burden the frames after
    // it.
    if (steps == MaxStepsPerFrame && accumulated_ >= Timestep) accumulated_ = 0;
    time.DeltaTime = frameDelta;
}

World::World(std::string name) : name_(std::move(name)) {
    AddSystem<SimulationSystemGroup>();
    AddSystem<FixedStepSimulationSystemGroup>();
}

World::~World() {
    // A group is registered before its members, so going backwards calls the members' OnDestroy
    // first. No system is freed until the loop is over.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) it->system->OnDestroy();
    if (DefaultGameObjectInjectionWorld == this) DefaultGameObjectInjectionWorld = nullptr;
}

void World::Register(Entry entry, std::string name) {
    entry.system->world_ = this;
    entry.system->entityManager_ = &entityManager_;
    entry.system->name_ = std::move(name);
    // Taken before the push_back below. An index, unlike a pointer to the entry, stays valid when
    // entries_ grows.
    byType_[entry.type] = entries_.size();
    if (entry.group) entry.group->systems_.push_back(entry.system.get());
    entries_.push_back(std::move(entry));
    sorted_ = false;
}

SystemBase* World::GetExistingSystem(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : entries_[it->second].system.get();
}

std::string World::SortSystems() {
    std::unordered_map<const SystemBase*, const Entry*> entryOf;
    for (const Entry& e : entries_) entryOf[e.system.get()] = &e;
    std::string error;
    for (const Entry& groupEntry : entries_) {
        auto* group = dynamic_cast<ComponentSystemGroup*>(groupEntry.system.get());
        if (!group) continue;
        auto& members = group->systems_;
        // Registration order is the tie-break, pins first, so the result is stable.
        std::vector<const Entry*> list;
        for (SystemBase* s : members) list.push_back(entryOf[s]);
        std::stable_sort(list.begin(), list.end(), [](const Entry* a, const Entry* b) { return a->pin < b->pin; });
        size_t n = list.size();
        std::unordered_map<std::type_index, size_t> indexOf;
        for (size_t i = 0; i < n; ++i) indexOf.emplace(list[i]->type, i);
        std::vector<std::vector<size_t>> next(n);
        std::vector<int> incoming(n, 0);
        // A pair declared from both sides adds two edges; both are counted in incoming and both
        // are taken off again.
        auto edge = [&](size_t from, size_t to) {
            next[from].push_back(to);
            ++incoming[to];
        };
        for (size_t i = 0; i < n; ++i) {
            for (auto t : list[i]->after)
                if (auto it = indexOf.find(t); it != indexOf.end() && it->second != i) edge(it->second, i);
            for (auto t : list[i]->before)
                if (auto it = indexOf.find(t); it != indexOf.end() && it->second != i) edge(i, it->second);
        }
        // Pinned systems keep to their end unless a declaration says otherwise.
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                if (list[i]->pin < list[j]->pin) edge(i, j);
        std::vector<bool> done(n, false);
        std::vector<SystemBase*> ordered;
        // Each round takes the first unplaced system with nothing left ahead of it. For A, B, C
        // with A after C, the picks are B, C, then A.
        for (size_t round = 0; round < n; ++round) {
            size_t pick = n;
            for (size_t i = 0; i < n && pick == n; ++i)
                if (!done[i] && incoming[i] == 0) pick = i;
            if (pick == n) break;
            done[pick] = true;
            ordered.push_back(list[pick]->system.get());
            for (size_t j : next[pick]) --incoming[j];
        }
        if (ordered.size() != n) {
            error += "system ordering cycle in " + groupEntry.system->Name() + " among:";
            // The unplaced systems include those that merely wait on the cycle. This group keeps
            // its former order, and the remaining groups are still sorted.
            for (size_t i = 0; i < n; ++i)
                if (!done[i]) error += " " + list[i]->system->Name();
            error += "\n";
            continue;
        }
        members = std::move(ordered);
    }
    sorted_ = error.empty();
    return error;
}

void World::Update(float deltaTime) {
    if (!sorted_) {
        std::string error = SortSystems();
        if (!error.empty()) {
            std::fprintf(stderr, "%s", error.c_str());
            std::abort();
        }
    }
    time_.DeltaTime = deltaTime;
    time_.ElapsedTime += deltaTime;
    Simulation().Update();
}

std::string World::DescribeOrder() {
    if (!sorted_) SortSystems();
    std::string out;
    std::function<void(SystemBase*, int)> walk = [&](SystemBase* s, int depth) {
        out += std::string(size_t(depth) * 2, ' ') + s->Name() + "\n";
        if (auto* g = dynamic_cast<ComponentSystemGroup*>(s))
            for (SystemBase* child : g->Systems()) walk(child, depth + 1);
    };
    walk(&Simulation(), 0);
    return out;
}

}  // namespace eng
