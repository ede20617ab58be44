/*
 * Loads each battle level through the scene runtime and checks that its game flow scripts hold
 * pointers to the very objects found in the scene. It then compares the spawner script's unit list
 * with the template buffer on the spawner entity, index by index. A small loader type collects
 * error lines while the level loads and runs its first frame, and the test reads scene and
 * entities through it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Spawning/ECS/EntitySpawnerTag.h"
#include "Spawning/ECS/SpawnZoneComponent.h"
#include "Spawning/ECS/UnitBufferComponent.h"
#include "src/MatchScene.h"

namespace {

// The level scenes as the game loads them, from content.
struct LoadedLevel {
    MatchScene s;
    std::vector<std::string> errors;
    eng::Log::Sink previous;

    explicit LoadedLevel(std::string_view name) {
        // The sink captures this object, so the constructor puts the previous sink back before it
        // ends; the errors list is final from then on.
        previous = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            if (level == eng::LogLevel::Error) errors.emplace_back(line);
        });
        // The false initialiser of ok, although declared further down, runs before this body, so
        // the result assigned here stands.
        ok = s.runtime.LoadScene(name);
        // One frame runs while the sink is still in place, so errors logged in that frame are
        // collected along with those of the load.
        s.Frame(1);
        eng::Log::SetSink(previous);
    }
    template <class T>
    T* Find() const {
        return s.runtime.ActiveScene().FindObjectOfType<T>();
    }
    bool ok = false;
};

}  // namespace

TEST(BattleSceneBindings, EachLevelBindsItsGameFlowObjectsToEveryScriptThatAsks) {
    for (const char* level : {"Level1", "Sandbox"}) {
        SCOPED_TRACE(level);
        LoadedLevel l(level);
        // A failed ASSERT leaves the whole test, so if Level1 does not load, Sandbox is not tried.
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.errors, std::vector<std::string>{});

        auto* rules = l.Find<LevelRules>();
        auto* money = l.Find<MoneyHandler>();
        auto* spawner = l.Find<UnitsSpawner>();
        auto* controller = l.Find<SpawningController>();
        auto* machine = l.Find<GameStatesMachine>();
        auto* counter = l.Find<UnitsCountHandler>();
        auto* status = l.Find<GameStatusHandler>();
        ASSERT_TRUE(rules && money && spawner && controller && machine && counter && status);

        // One and the same object wherever it is asked for.
        EXPECT_EQ(machine->spawningController, controller);
        EXPECT_EQ(money->spawningController, controller);
        EXPECT_EQ(machine->victoryHandler, status);
        EXPECT_EQ(money->levelRules, rules);
        EXPECT_EQ(counter->levelRules, rules);
        EXPECT_EQ(counter->gameStatesMachine, machine);
        EXPECT_EQ(status->unitsCounter, counter);
        EXPECT_EQ(controller->levelRules, rules);
        EXPECT_EQ(controller->spawner, spawner);
        EXPECT_EQ(spawner->levelRules, rules);
        EXPECT_EQ(spawner->moneyHandler, money);

        // The catalogue and the spawner entity list the same units in the same order: one id
        // charges the price of the unit it places.
        eng::EntityManager& em = l.s.w.em;
        std::vector<eng::Entity> spawners = eng::QueryBuilder().WithAll<EntitySpawnerTag>().Build(em).ToEntityArray();
        ASSERT_EQ(spawners.size(), 1u);
        auto templates = em.GetBuffer<UnitBufferComponent>(spawners[0]);
        // The loop below uses one index for both lists, so equal lengths are required first.
        ASSERT_EQ(size_t(templates.Length()), spawner->availableForSpawnUnits.size());
        for (size_t i = 0; i < spawner->availableForSpawnUnits.size(); ++i) {
            const auto& entry = spawner->availableForSpawnUnits[i];
            ASSERT_TRUE(entry.unit && entry.previewer) << i;
            // Addresses are compared: the unit and its previewer must be scripts on one and the
            // same object, not merely on equal ones.
            EXPECT_EQ(&entry.unit->GetGameObject(), &entry.previewer->GetGameObject()) << i;
            EXPECT_EQ(em.GetComponentData<UnitComponent>(templates[int(i)].value).unitPrice,
                      entry.previewer->GetInfo().unitPrice)
                << i;
        }
        EXPECT_EQ(l.s.w.Count<SpawnZoneComponent>(), 2);  // two player zones, or one for each side
    }
}
