/*
 * Builds generated battles from the real content and checks their layout, their repeatability,
 * their behaviour over a long run and the settings they refuse. GeneratedBattle::Build returns a
 * scene, or null with the reason in `error`; Load passes the scene on to the session, and the
 * tests then query the session's entities. Content has to be loaded before Build, which SetUp does
 * for the fixture's session.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleSession.h"
#include "Combat/OwnerComponent.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "GeneratedBattle.h"
#include "engine/transforms/Transforms.h"

namespace {

// Parallel arrays: owners[i] is the side of the unit standing at units[i].
struct Placed {
    std::vector<eng::float3> units;
    std::vector<CountryOwner> owners;
};

class GeneratedBattleTest : public ::testing::Test {
protected:
    BattleSession session{BATTLE_CONTENT_DIR};

    void SetUp() override {
        std::vector<eng::ContentError> errors = session.LoadContent();
        // A non-fatal failure for each error, so one run lists them all.
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    }
    void Load(const GeneratedBattle& battle) {
        std::string error;
        std::unique_ptr<eng::Scene> scene = battle.Build(session.Content(), error);
        ASSERT_TRUE(scene) << error;
        session.LoadScene(std::move(scene));
    }
    Placed Units() {
        auto query = eng::QueryBuilder().WithAll<UnitComponent, OwnerComponent, eng::LocalToWorld>().Build(session.Entities());
        Placed p;
        // Both arrays come from one query with no entity change in between, which keeps their
        // indices in step.
        for (const auto& t : query.ToComponentDataArray<eng::LocalToWorld>()) p.units.push_back(t.Position());
        for (const auto& o : query.ToComponentDataArray<OwnerComponent>()) p.owners.push_back(o.owner);
        return p;
    }
};

// The benchmark's premise: from the first frame every weapon of both armies has an enemy unit
// within its reach, whatever the mix the seed gives.
TEST_F(GeneratedBattleTest, EveryWeaponStartsWithAnEnemyWithinReach) {
    GeneratedBattle battle;
    battle.unitsPerSide = 60;
    battle.seed = 3;
    // Only the first side is set; the second keeps its default, which the counts below expect to
    // be Ger.
    battle.sides[0] = CountryOwner::Sov;
    Load(battle);
    const Placed placed = Units();
    ASSERT_EQ(placed.units.size(), 120u);
    EXPECT_EQ(std::count(placed.owners.begin(), placed.owners.end(), CountryOwner::Sov), 60);
    EXPECT_EQ(std::count(placed.owners.begin(), placed.owners.end(), CountryOwner::Ger), 60);

    auto weapons = eng::QueryBuilder().WithAll<WeaponComponent, OwnerComponent, eng::LocalToWorld>().Build(session.Entities());
    std::vector<WeaponComponent> w = weapons.ToComponentDataArray<WeaponComponent>();
    std::vector<OwnerComponent> o = weapons.ToComponentDataArray<OwnerComponent>();
    std::vector<eng::LocalToWorld> at = weapons.ToComponentDataArray<eng::LocalToWorld>();
    // Weapons are entities of their own in this query and a unit may have several, so the count is
    // a lower bound.
    ASSERT_GE(w.size(), placed.units.size());
    for (size_t i = 0; i < w.size(); ++i) {
        // If no enemy were found this would stay infinite and fail the comparison below.
        float nearest = INFINITY;
        for (size_t u = 0; u < placed.units.size(); ++u)
            if (placed.owners[u] != o[i].owner)
                nearest = std::min(nearest, eng::math::distance(at[i].Position(), placed.units[u]));
        EXPECT_LT(nearest, w[i].attackDistance) << "weapon " << i << " at " << at[i].Position().x << ", "
                                                << at[i].Position().z;
    }
}

TEST_F(GeneratedBattleTest, TheSeedGivesTheLayout) {
    // Each call builds a session of its own, so nothing from an earlier layout can leak into the
    // next. The result is a flat list of x, z and rotation for each unit, followed by the unit
    // types.
    auto layout = [](uint32_t seed) {
        BattleSession s(BATTLE_CONTENT_DIR);
        s.LoadContent();
        GeneratedBattle battle;
        battle.unitsPerSide = 20;
        battle.seed = seed;
        std::string error;
        s.LoadScene(battle.Build(s.Content(), error));
        auto query = eng::QueryBuilder().WithAll<UnitComponent, eng::LocalTransform>().Build(s.Entities());
        std::vector<float> out;
        for (const auto& t : query.ToComponentDataArray<eng::LocalTransform>())
            out.insert(out.end(), {t.Position.x, t.Position.z, t.Rotation.y});
        for (const auto& u : query.ToComponentDataArray<UnitComponent>()) out.push_back(float(u.type));
        return out;
    };
    // The floats are compared exactly: the same seed must repeat the layout to the bit, not just
    // closely.
    EXPECT_EQ(layout(5), layout(5));
    EXPECT_NE(layout(5), layout(6));
}

// Soak: a long battle keeps a bounded world. Every shot makes a shell, a flash and a sound and
// every death an effect; once they have played out they must be gone, so after the first
// minute of fighting the number of live entities never climbs above what it reached then.
TEST_F(GeneratedBattleTest, LiveEntitiesStayFlatAfterWarmUp) {
    GeneratedBattle battle;
    battle.unitsPerSide = 40;
    Load(battle);
    session.StartBattle();
    int warmUpPeak = 0, laterPeak = 0;
    for (int frame = 1; frame <= 4 * 60 * 60; ++frame) {
        session.Frame();
        // Frame 3600 still counts towards the warm-up and frame 3601 is the first of the later
        // ones, leaving 10800 frames to compare against the first 3600.
        int& peak = frame <= 60 * 60 ? warmUpPeak : laterPeak;
        peak = std::max(peak, session.Entities().EntityCount());
    }
    // Both peaks go into the test report, so a slow drift can be followed even while the test
    // passes.
    RecordProperty("warm_up_peak", warmUpPeak);
    RecordProperty("later_peak", laterPeak);
    EXPECT_GT(warmUpPeak, 0);
    EXPECT_LE(laterPeak, warmUpPeak);
}

TEST_F(GeneratedBattleTest, RefusesOneCountryOnBothSides) {
    GeneratedBattle battle;
    battle.sides[0] = battle.sides[1] = CountryOwner::Usa;
    std::string error;
    EXPECT_EQ(battle.Build(session.Content(), error), nullptr);
    EXPECT_NE(error.find("different countries"), std::string::npos) << error;

    // The first side is still Usa, so the two countries now differ and Build gets past the earlier
    // refusal to the search for an army. The message checked is a different one, so text left in
    // `error` from the first call cannot pass.
    battle.sides[1] = CountryOwner::Ita;  // no army of that country in the content
    EXPECT_EQ(battle.Build(session.Content(), error), nullptr);
    EXPECT_NE(error.find("units/ita/"), std::string::npos) << error;
}

}  // namespace
