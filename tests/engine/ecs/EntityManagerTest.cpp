#include <gtest/gtest.h>

#include <array>

#include "engine/ecs/Ecs.h"

using namespace eng;

namespace {
struct Position {
    float x = 0, y = 0, z = 0;
};
struct Velocity {
    float x = 0, y = 0, z = 0;
};
struct Health {
    float value = 100;  // a non-zero default shows that new columns get T{}
};
struct Target {
    Entity enemy;
    Entity shell;
};
struct Marker {};
struct Item : IBufferElementData {
    Entity Value;
    int amount = 0;
};
struct SoundSource {
    std::string clip;
};
}  // namespace

ECS_ENTITY_FIELDS(Target, enemy, shell);
ECS_ENTITY_FIELDS(Item, Value);

TEST(EntityManager, DestroyedHandleHasNoComponentsAndSlotIsReusedWithNewVersion) {
    EntityManager em;
    Entity a = em.CreateEntity<Position>();
    em.DestroyEntity(a);
    EXPECT_FALSE(em.Exists(a));
    EXPECT_FALSE(em.HasComponent<Position>(a));
    Entity b = em.CreateEntity<Position>();
    EXPECT_EQ(b.Index, a.Index);
    EXPECT_NE(b.Version, a.Version);
    EXPECT_FALSE(em.Exists(a));
    EXPECT_FALSE(em.HasComponent<Position>(Entity::Null()));
}

TEST(EntityManager, AddAndRemoveKeepOtherValuesAndDefaults) {
    EntityManager em;
    std::vector<Entity> es;
    for (int i = 0; i < 500; ++i) {
        Entity e = em.CreateEntity<Position>();
        em.SetComponentData(e, Position{float(i), 0, 0});
        es.push_back(e);
    }
    // Moving half of them out of their chunks shuffles the rest; values must follow entities.
    for (int i = 0; i < 500; i += 2) em.AddComponent<Health>(es[size_t(i)]);
    for (int i = 0; i < 500; i += 4) em.RemoveComponent<Position>(es[size_t(i)]);
    for (int i = 0; i < 500; ++i) {
        Entity e = es[size_t(i)];
        EXPECT_EQ(em.HasComponent<Health>(e), i % 2 == 0);
        if (i % 2 == 0) {
            EXPECT_EQ(em.GetComponentData<Health>(e).value, 100);
        }
        if (i % 4 == 0) {
            EXPECT_FALSE(em.HasComponent<Position>(e));
        } else {
            EXPECT_EQ(em.GetComponentData<Position>(e).x, float(i));
        }
    }
}

namespace {
// Odd and large sizes go past the fixed-size copies of the archetype moves.
struct Flag {
    bool on = true;
};
struct Triple {
    uint16_t a = 1, b = 2, c = 3;
};
struct Big {
    float values[50] = {};
};
}  // namespace

TEST(EntityManager, ValuesOfEverySizeFollowTheirEntityThroughRepeatedMoves) {
    EntityManager em;
    std::vector<Entity> es;
    for (int i = 0; i < 300; ++i) {
        Entity e = em.CreateEntity<Flag, Triple, Big, Position>();
        em.SetComponentData(e, Flag{i % 3 == 0});
        em.SetComponentData(e, Triple{uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
        Big big;
        big.values[49] = float(i);
        em.SetComponentData(e, big);
        em.SetComponentData(e, Position{float(i), 0, 0});
        es.push_back(e);
    }
    // The same edges are taken again and again, in both directions, by entities in every slot.
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < es.size(); i += 2) em.AddComponent<Health>(es[i]);
        for (size_t i = 0; i < es.size(); i += 3) em.AddComponent<Marker>(es[i]);
        for (size_t i = 0; i < es.size(); i += 2) em.RemoveComponent<Health>(es[i]);
        for (size_t i = 0; i < es.size(); i += 3) em.RemoveComponent<Marker>(es[i]);
    }
    for (size_t i = 0; i < es.size(); i += 5) em.RemoveComponent<Big>(es[i]);
    for (int i = 0; i < 300; ++i) {
        Entity e = es[size_t(i)];
        EXPECT_FALSE(em.HasComponent<Health>(e));
        EXPECT_EQ(em.GetComponentData<Flag>(e).on, i % 3 == 0);
        Triple t = em.GetComponentData<Triple>(e);
        EXPECT_EQ(t.a + t.b + t.c, 3 * i + 3);
        EXPECT_EQ(em.GetComponentData<Position>(e).x, float(i));
        if (i % 5 == 0)
            EXPECT_FALSE(em.HasComponent<Big>(e));
        else
            EXPECT_EQ(em.GetComponentData<Big>(e).values[49], float(i));
    }
}

TEST(EntityManager, BuffersSurviveArchetypeMovesAndAreFreedOnDestroy) {
    EntityManager em;
    Entity e = em.CreateEntity();
    auto items = em.AddBuffer<Item>(e);
    for (int i = 0; i < 40; ++i) items.Add({{}, {}, i});
    em.AddComponent<Marker>(e);
    em.AddComponent<Position>(e);
    auto after = em.GetBuffer<Item>(e);
    ASSERT_EQ(after.Length(), 40);
    EXPECT_EQ(after[39].amount, 39);
    em.DestroyEntity(e);  // leak checkers see the buffer go
}

TEST(EntityManager, TemplatesAreLeftOutOfQueriesUnlessAsked) {
    EntityManager em;
    Entity prefab = em.CreateEntity<Position, Prefab>();
    Entity live = em.Instantiate(prefab);
    auto query = QueryBuilder().WithAll<Position>().Build(em);
    EXPECT_EQ(query.ToEntityArray(), std::vector<Entity>{live});
    EXPECT_FALSE(em.HasComponent<Prefab>(live));
    auto withTemplates = QueryBuilder().WithAll<Position>().WithOptions(EntityQueryOptions::IncludePrefab).Build(em);
    EXPECT_EQ(withTemplates.CalculateEntityCount(), 2);
}

TEST(EntityManager, InstantiatingALinkedGroupPointsInnerReferencesAtTheCopies) {
    EntityManager em;
    Entity outside = em.CreateEntity<Position>();  // e.g. a shell template: not part of the group
    Entity root = em.CreateEntity<Prefab, Target>();
    Entity child = em.CreateEntity<Prefab, Target>();
    em.SetComponentData(root, Target{child, outside});
    em.SetComponentData(child, Target{root, Entity::Null()});
    auto group = em.AddBuffer<LinkedEntityGroup>(root);
    group.Add({{}, root});
    group.Add({{}, child});
    em.AddBuffer<Item>(root).Add({{}, child, 7});
    em.AddComponentObject(root, std::make_shared<SoundSource>(SoundSource{"shot"}));

    Entity copy = em.Instantiate(root);
    Target t = em.GetComponentData<Target>(copy);
    ASSERT_TRUE(em.Exists(t.enemy));
    EXPECT_NE(t.enemy, child);
    EXPECT_EQ(t.shell, outside);
    EXPECT_EQ(em.GetComponentData<Target>(t.enemy).enemy, copy);
    EXPECT_EQ(em.GetBuffer<Item>(copy)[0].Value, t.enemy);
    auto copyGroup = em.GetBuffer<LinkedEntityGroup>(copy);
    ASSERT_EQ(copyGroup.Length(), 2);
    EXPECT_EQ(copyGroup[0].Value, copy);
    EXPECT_EQ(copyGroup[1].Value, t.enemy);
    // A managed companion is copied, not shared.
    SoundSource* sound = em.GetComponentObject<SoundSource>(copy);
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(sound, em.GetComponentObject<SoundSource>(root));
    EXPECT_EQ(sound->clip, "shot");
    EXPECT_TRUE(em.HasComponent<Managed<SoundSource>>(copy));
}

// Shells, effects and sounds are one-entity templates, alone in their group or with none: their
// copy's references to the template must point at the copy, in values and in buffers, and every
// other reference must stay, as for a group of many.
TEST(EntityManager, AOneEntityTemplatesSelfReferencesPointAtItsCopy) {
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "alone in its group" : "no group");
        EntityManager em;
        Entity outside = em.CreateEntity<Position>();
        Entity prefab = em.CreateEntity<Prefab, Target>();
        em.SetComponentData(prefab, Target{prefab, outside});
        auto items = em.AddBuffer<Item>(prefab);
        items.Add({{}, prefab, 1});
        items.Add({{}, outside, 2});
        if (grouped) em.AddBuffer<LinkedEntityGroup>(prefab).Add({{}, prefab});

        Entity a = em.Instantiate(prefab);
        Entity b = em.Instantiate(prefab);
        ASSERT_NE(a, b);
        for (Entity copy : {a, b}) {
            const Target t = em.GetComponentData<Target>(copy);
            EXPECT_EQ(t.enemy, copy);
            EXPECT_EQ(t.shell, outside);
            auto copied = em.GetBuffer<Item>(copy);
            ASSERT_EQ(copied.Length(), 2);
            EXPECT_EQ(copied[0].Value, copy);
            EXPECT_EQ(copied[1].Value, outside);
            EXPECT_EQ(copied[1].amount, 2);
            if (grouped) {
                auto group = em.GetBuffer<LinkedEntityGroup>(copy);
                ASSERT_EQ(group.Length(), 1);
                EXPECT_EQ(group[0].Value, copy);
            }
        }
        EXPECT_EQ(em.GetComponentData<Target>(prefab).enemy, prefab);
        EXPECT_EQ(em.GetBuffer<Item>(prefab)[0].Value, prefab);
    }
}

// Copies taken in a run on the main thread and filled afterwards on several workers, in no set
// order, are the copies Instantiate makes one by one: the same handles (slots reused in the same
// order), values, buffers with their self-references pointing at each copy, and companions. A
// template with a larger group is left to Instantiate.
TEST(EntityManager, CopiesTakenThenFilledOnWorkersAreTheCopiesInstantiateMakes) {
    struct World {
        EntityManager em;
        Entity outside, shell, sound, group;
        World() {
            outside = em.CreateEntity<Position>();
            shell = em.CreateEntity<Prefab, Position, Target>();
            em.SetComponentData(shell, Position{1, 2, 3});
            em.SetComponentData(shell, Target{shell, outside});
            em.AddBuffer<Item>(shell).Add({{}, shell, 7});
            em.GetBuffer<Item>(shell).Add({{}, outside, 8});
            em.AddBuffer<LinkedEntityGroup>(shell).Add({{}, shell});
            sound = em.CreateEntity<Prefab, Health>();
            em.AddComponentObject(sound, std::make_shared<SoundSource>(SoundSource{"shot"}));
            group = em.CreateEntity<Prefab, Position>();
            Entity child = em.CreateEntity<Prefab, Target>();
            em.SetComponentData(child, Target{group, child});
            auto members = em.AddBuffer<LinkedEntityGroup>(group);
            members.Add({{}, group});
            members.Add({{}, child});
            // Freed slots, so the copies reuse them in an order of their own.
            std::vector<Entity> spent;
            for (int i = 0; i < 40; ++i) spent.push_back(em.CreateEntity<Velocity>());
            for (int i = 0; i < 40; i += 3) em.DestroyEntity(spent[size_t(i)]);
        }
    };
    World one, two;
    std::vector<Entity> made, taken, templates;
    for (int i = 0; i < 300; ++i) {
        // 0: the grouped template, 1: the sound, 2: the shell.
        const int kind = i % 7 == 3 ? 0 : i % 2 ? 1 : 2;
        made.push_back(one.em.Instantiate(std::array{one.group, one.sound, one.shell}[size_t(kind)]));
        const Entity original = std::array{two.group, two.sound, two.shell}[size_t(kind)];
        Entity copy = two.em.TakeInstance(original);
        if (kind == 0) {
            EXPECT_TRUE(copy.IsNull());
            copy = two.em.Instantiate(original);
        }
        taken.push_back(copy);
        templates.push_back(original);
    }
    ASSERT_EQ(made, taken);
    JobSystem::SetWorkerCount(4);
    JobSystem::ParallelFor(int(taken.size()), [&](int k) {
        const size_t i = taken.size() - 1 - size_t(k);
        if (templates[i] != two.group) two.em.FillInstance(taken[i], templates[i]);
    });
    JobSystem::SetWorkerCount(0);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const Entity copy = taken[i];
        EXPECT_FALSE(two.em.HasComponent<Prefab>(copy));
        if (templates[i] == two.shell) {
            EXPECT_EQ(two.em.GetComponentData<Position>(copy).z, 3);
            const Target t = two.em.GetComponentData<Target>(copy);
            EXPECT_EQ(t.enemy, copy);
            EXPECT_EQ(t.shell, two.outside);
            auto items = two.em.GetBuffer<Item>(copy);
            ASSERT_EQ(items.Length(), 2);
            EXPECT_EQ(items[0].Value, copy);
            EXPECT_EQ(items[0].amount, 7);
            EXPECT_EQ(items[1].Value, two.outside);
            auto group = two.em.GetBuffer<LinkedEntityGroup>(copy);
            ASSERT_EQ(group.Length(), 1);
            EXPECT_EQ(group[0].Value, copy);
        } else if (templates[i] == two.sound) {
            EXPECT_EQ(two.em.GetComponentData<Health>(copy).value, one.em.GetComponentData<Health>(made[i]).value);
            const SoundSource* source = two.em.GetComponentObject<SoundSource>(copy);
            ASSERT_NE(source, nullptr);
            EXPECT_NE(source, two.em.GetComponentObject<SoundSource>(two.sound));
            EXPECT_EQ(source->clip, "shot");
        } else {
            auto members = two.em.GetBuffer<LinkedEntityGroup>(copy);
            ASSERT_EQ(members.Length(), 2);
            EXPECT_EQ(two.em.GetComponentData<Target>(members[1].Value).enemy, copy);
        }
    }
    EXPECT_EQ(two.em.GetComponentData<Target>(two.shell).enemy, two.shell);
    EXPECT_EQ(two.em.EntityCount(), one.em.EntityCount());
}

namespace {
// A companion that knows when it goes, and fails a test if it goes twice.
struct CountedSource {
    static inline int destroyed = 0;
    std::string clip;
    bool alive = true;
    CountedSource(std::string c) : clip(std::move(c)) {}
    CountedSource(const CountedSource& other) : clip(other.clip) {}
    ~CountedSource() {
        EXPECT_TRUE(alive);
        alive = false;
        ++destroyed;
    }
};
}  // namespace

TEST(EntityManager, ACompanionCopyIsDestroyedBeforeItsMemoryServesTheNextCopy) {
    EntityManager em;
    Entity prefab = em.CreateEntity<Prefab, Position>();
    em.AddComponentObject(prefab, std::make_shared<CountedSource>("shot"));
    CountedSource::destroyed = 0;
    for (int round = 0; round < 3; ++round) {
        Entity a = em.Instantiate(prefab);
        Entity b = em.Instantiate(prefab);
        CountedSource* sa = em.GetComponentObject<CountedSource>(a);
        ASSERT_NE(sa, nullptr);
        EXPECT_NE(sa, em.GetComponentObject<CountedSource>(b));
        sa->clip = "changed";
        em.DestroyEntity(a);
        EXPECT_EQ(CountedSource::destroyed, 3 * round + 1);
        // A fresh copy is the template's, whatever memory it sits in.
        Entity c = em.Instantiate(prefab);
        EXPECT_EQ(em.GetComponentObject<CountedSource>(c)->clip, "shot");
        EXPECT_TRUE(em.GetComponentObject<CountedSource>(b)->alive);
        em.DestroyEntity(b);
        em.DestroyEntity(c);
        EXPECT_EQ(CountedSource::destroyed, 3 * round + 3);
    }
    EXPECT_EQ(em.GetComponentObject<CountedSource>(prefab)->clip, "shot");
}

// A battle's budget is taken by copying each companion once and dropping the copy, and by filling
// the buffers' free lists: the template must keep its own object, and copies made from the waiting
// storage must each get the template's buffer and a companion of their own.
TEST(EntityManager, CopiesMadeFromABudgetAreTheTemplates) {
    EntityManager em;
    Entity prefab = em.CreateEntity<Prefab, Position>();
    auto items = em.AddBuffer<Item>(prefab);
    for (int i = 0; i < 6; ++i) items.Add({{}, Entity::Null(), i});
    em.AddComponentObject(prefab, std::make_shared<CountedSource>("shot"));
    CountedSource::destroyed = 0;
    const EntityManager::InstanceBudget budget[] = {{prefab, 64}, {Entity{999, 1}, 5}};
    em.ReserveInstances(budget);
    em.ReserveInstances(budget);  // taken again: only tops up
    EXPECT_EQ(CountedSource::destroyed, 2);
    std::vector<Entity> copies;
    for (int i = 0; i < 64; ++i) copies.push_back(em.Instantiate(prefab));
    for (Entity copy : copies) {
        auto copied = em.GetBuffer<Item>(copy);
        ASSERT_EQ(copied.Length(), 6);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(copied[i].amount, i);
        copied[0].amount = 100 + copy.Index;
        CountedSource* sound = em.GetComponentObject<CountedSource>(copy);
        ASSERT_NE(sound, nullptr);
        EXPECT_NE(sound, em.GetComponentObject<CountedSource>(prefab));
        EXPECT_EQ(sound->clip, "shot");
        sound->clip = "changed";
    }
    for (Entity copy : copies) EXPECT_EQ(em.GetBuffer<Item>(copy)[0].amount, 100 + copy.Index);
    EXPECT_EQ(em.GetBuffer<Item>(prefab)[0].amount, 0);
    EXPECT_EQ(em.GetComponentObject<CountedSource>(prefab)->clip, "shot");
    em.DestroyEntity(copies);
    EXPECT_EQ(CountedSource::destroyed, 2 + 64);
}

TEST(EntityManager, QueriesFilterByAllNoneAndSeeNewArchetypes) {
    EntityManager em;
    auto query = QueryBuilder().WithAll<Position>().WithNone<Marker>().Build(em);
    Entity a = em.CreateEntity<Position>();
    EXPECT_EQ(query.CalculateEntityCount(), 1);
    em.AddComponent<Marker>(a);
    EXPECT_EQ(query.CalculateEntityCount(), 0);
    Entity b = em.CreateEntity<Position, Velocity>();
    em.SetComponentData(b, Position{3, 0, 0});
    auto values = query.ToComponentDataArray<Position>();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].x, 3);
    EXPECT_EQ(query.GetSingletonEntity(), b);
}

namespace {
// Everything a later query or a later creation can see of a world: each archetype's chunks with
// their entities and values in order, each buffer, and the handles the next creations get.
std::vector<std::string> Layout(EntityManager& em) {
    std::vector<std::string> out;
    for (Archetype* a : em.Archetypes()) {
        out.push_back("archetype " + std::to_string(a->EntityCount()));
        for (Chunk* chunk : a->Chunks()) {
            std::string line = "chunk";
            for (int i = 0; i < chunk->count; ++i) {
                Entity e = chunk->Entities()[i];
                line += " " + std::to_string(e.Index) + "." + std::to_string(e.Version);
                if (auto* p = em.GetComponentPtr<Position>(e)) line += "p" + std::to_string(int(p->x));
                if (auto* b = em.GetComponentPtr<Big>(e)) line += "b" + std::to_string(int(b->values[49]));
                if (em.HasBuffer<Item>(e))
                    for (const Item& item : em.GetBuffer<Item>(e)) line += "i" + std::to_string(item.amount);
                if (auto* sound = em.GetComponentObject<SoundSource>(e)) line += "s" + sound->clip;
            }
            out.push_back(line);
        }
    }
    for (int i = 0; i < 50; ++i) {
        Entity e = em.CreateEntity<Position>();
        out.push_back("new " + std::to_string(e.Index) + "." + std::to_string(e.Version));
    }
    return out;
}
}  // namespace

// Destroying a list at once must leave exactly what destroying it one by one leaves: queries
// iterate in chunk order, and entity slots are reused in the order they were freed.
TEST(EntityManager, DestroyingAListAtOnceLeavesWhatDestroyingOneByOneLeaves) {
    struct Case {
        int entities;
        int destroyOneIn;  // every n-th, in a shuffled order, with stale and repeated handles
    };
    for (Case c : {Case{40, 3}, Case{40, 1}, Case{6000, 4}, Case{6000, 2}, Case{6000, 1}}) {
        EntityManager batch, single;
        std::vector<Entity> victims;
        uint32_t random = 12345;
        auto next = [&random] {
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
            return random;
        };
        for (EntityManager* em : {&batch, &single}) {
            random = 12345;
            std::vector<Entity> all;
            for (int i = 0; i < c.entities; ++i) {
                // Mixed archetypes; Big makes chunks of a few hundred, so 6,000 span many chunks.
                Entity e = (next() % 3 == 0) ? em->CreateEntity<Position>() : em->CreateEntity<Position, Big>();
                em->SetComponentData(e, Position{float(i), 0, 0});
                if (auto* big = em->GetComponentPtr<Big>(e)) big->values[49] = float(i * 7);
                if (next() % 5 == 0) em->AddBuffer<Item>(e).Add({{}, e, i});
                if (next() % 7 == 0) em->AddComponentObject(e, std::make_shared<SoundSource>(SoundSource{std::to_string(i)}));
                all.push_back(e);
            }
            Entity stale = em->CreateEntity<Position>();
            em->DestroyEntity(stale);
            victims.clear();
            for (size_t i = 0; i < all.size(); ++i)
                if (next() % uint32_t(c.destroyOneIn) == 0) victims.push_back(all[i]);
            for (size_t i = victims.size(); i > 1; --i) std::swap(victims[i - 1], victims[next() % i]);
            if (!victims.empty()) victims.push_back(victims[victims.size() / 2]);
            victims.push_back(stale);
            victims.push_back(Entity::Null());
        }
        batch.DestroyEntity(victims);
        for (Entity e : victims) single.DestroyEntity(e);
        EXPECT_EQ(batch.EntityCount(), single.EntityCount());
        EXPECT_EQ(Layout(batch), Layout(single)) << c.entities << " entities, one in " << c.destroyOneIn;
    }
}

// Archetypes made ahead for a run of changes must stay out of queries until something reaches
// them, and then come in where they would have been made: the order queries meet archetypes in
// fixes sort keys and so every result. The runs are prepared in the opposite order to the one
// the changes then happen in.
TEST(EntityManager, ArchetypesMadeAheadComeInWhereTheyWouldHaveBeenMade) {
    auto play = [](bool prepared) {
        EntityManager em;
        EntityQuery positions = QueryBuilder().WithAll<Position>().Build(em);
        std::vector<Entity> a, b;
        for (int i = 0; i < 3; ++i) {
            a.push_back(em.CreateEntity<Position, Health>());
            b.push_back(em.CreateEntity<Position, Velocity>());
        }
        positions.CalculateEntityCount();
        const TypeIndex marker = ComponentType<Marker>::Index();
        const EntityManager::PreparedChange lose[] = {{ComponentType<Velocity>::Index(), false}, {marker, true}};
        const EntityManager::PreparedChange mark[] = {{marker, true}};
        const size_t before = em.Archetypes().size();
        if (prepared) {
            em.PrepareChanges(em.GetOrCreateArchetype({ComponentType<Position>::Index(), ComponentType<Velocity>::Index()}),
                              lose);
            em.PrepareChangesFor({.all = {ComponentType<Health>::Index()}, .none = {marker}, .any = {}}, mark);
            EXPECT_EQ(em.Archetypes().size(), before);  // none listed yet
        }
        em.AddComponent<Marker>(a[1]);
        em.RemoveComponent<Velocity>(b[0]);
        em.AddComponent<Marker>(b[0]);
        // A kind made later gets the run prepared as it is made, and listed when reached.
        Entity c = em.CreateEntity<Position, Health, Velocity>();
        em.AddComponent<Marker>(c);
        std::vector<std::string> out = Layout(em);
        for (Entity e : positions.ToEntityArray()) out.push_back("q " + std::to_string(e.Index));
        return out;
    };
    EXPECT_EQ(play(true), play(false));
}
