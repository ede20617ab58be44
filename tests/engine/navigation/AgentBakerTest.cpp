/*
 * Writes small JSON templates into a temporary content folder, loads them through ContentDatabase
 * and bakes them with BakeContext, then checks the agent components that come out. The registries
 * have to be filled before a database loads or a context bakes, so the fixture does that in its
 * constructor. One test covers given and default figures; the other separates errors found while
 * loading from warnings raised while baking.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/navigation/Navigation.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/transforms/TransformComponents.h"

using namespace eng;

namespace {

class AgentContent : public ::testing::Test {
protected:
    AgentContent() {
        // mkdtemp overwrites the XXXXXX in place with a unique suffix, so it needs this writable
        // string, and every test gets a folder of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "nav-content-XXXXXX").string();
        root = mkdtemp(pattern.data());
        std::filesystem::create_directories(root / "templates" / "units");
        RegisterNavigationScripts(registry);
        RegisterNavigationBakers(bakers);
    }
    ~AgentContent() override {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before any load reads it. It creates no folders: a name such as units/Scout
        // relies on the one made in the constructor.
        std::ofstream(root / "templates" / (name + ".json"), std::ios::binary) << text;
    }

    std::filesystem::path root;
    ScriptRegistry registry;
    BakerRegistry bakers;
    World world;
    // Bound to world's manager, so it must stay declared after world: members are initialised in
    // declaration order.
    EntityManager& em = world.GetEntityManager();
};

}  // namespace

TEST_F(AgentContent, AnAgentTemplateBakesIntoAStoppedAgentWithItsFigures) {
    Write("units/Scout", R"({
  "scripts": [ { "type": "NavigationAgent", "speed": 6, "acceleration": 12, "angularSpeed": 200,
                 "stoppingDistance": 1.5, "autoBraking": false, "radius": 0.75, "height": 1.8,
                 "shapeType": "Circle" } ]
})");
    Write("units/Walker", R"({ "scripts": [ { "type": "NavigationAgent" } ] })");
    ContentDatabase db(registry, root);
    auto errors = db.LoadTemplates();
    ASSERT_TRUE(errors.empty()) << errors.front().ToString();

    BakeContext context(em, bakers);
    Entity scout = context.BakeTemplate(*db.FindTemplate("units/Scout"));
    AgentLocomotion loco = em.GetComponentData<AgentLocomotion>(scout);
    EXPECT_EQ(loco.Speed, 6);
    EXPECT_EQ(loco.Acceleration, 12);
    EXPECT_EQ(loco.AngularSpeed, 200);
    EXPECT_EQ(loco.StoppingDistance, 1.5f);
    EXPECT_FALSE(loco.AutoBraking);
    AgentShape shape = em.GetComponentData<AgentShape>(scout);
    EXPECT_EQ(shape.Radius, 0.75f);
    // 1.8 has no exact binary form, so this equality also needs the parsed figure to round to the
    // same float as the literal.
    EXPECT_EQ(shape.Height, 1.8f);
    EXPECT_EQ(shape.Type, AgentShapeType::Circle);
    AgentBody body = em.GetComponentData<AgentBody>(scout);
    EXPECT_TRUE(body.IsStopped);
    EXPECT_EQ(body.Velocity, float3(0.0f));
    EXPECT_TRUE(em.HasComponent<LocalTransform>(scout));
    EXPECT_FALSE(em.GetComponentData<AgentPath>(scout).Detouring);  // finds its way round bodies

    // Walker names no figures, so the values below are the defaults.
    Entity walker = context.BakeTemplate(*db.FindTemplate("units/Walker"));
    loco = em.GetComponentData<AgentLocomotion>(walker);
    EXPECT_EQ(loco.Speed, 3.5f);
    EXPECT_EQ(loco.Acceleration, 8);
    EXPECT_EQ(loco.AngularSpeed, 120);
    EXPECT_EQ(loco.StoppingDistance, 0);
    EXPECT_TRUE(loco.AutoBraking);
    EXPECT_EQ(em.GetComponentData<AgentShape>(walker).Type, AgentShapeType::Cylinder);
    // Both templates were baked through the one context, so this covers Scout and Walker together.
    EXPECT_TRUE(context.Warnings().empty());
}

TEST_F(AgentContent, FiguresThatWouldFreezeAnAgentAreNamedAtBakeTime) {
    Write("units/Stuck", R"({ "scripts": [ { "type": "NavigationAgent", "acceleration": 0, "speed": -1 } ] })");
    Write("units/Odd", R"({ "scripts": [ { "type": "NavigationAgent", "shapeType": "Square" } ] })");
    ContentDatabase db(registry, root);
    auto errors = db.LoadTemplates();
    // Only Odd fails to load. Stuck's figures are well formed, so it loads and is faulted later,
    // by the bake.
    ASSERT_EQ(errors.size(), 1u);
    std::string message = errors[0].ToString();
    EXPECT_NE(message.find("Odd.json"), std::string::npos) << message;
    EXPECT_NE(message.find("shapeType"), std::string::npos) << message;

    BakeContext context(em, bakers);
    context.BakeTemplate(*db.FindTemplate("units/Stuck"));
    ASSERT_EQ(context.Warnings().size(), 2u);
    // The speed warning comes first although the template lists acceleration first: the order is
    // the baker's, not the JSON's.
    EXPECT_NE(context.Warnings()[0].find("speed"), std::string::npos) << context.Warnings()[0];
    EXPECT_NE(context.Warnings()[1].find("acceleration"), std::string::npos) << context.Warnings()[1];
}
