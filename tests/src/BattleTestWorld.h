#pragma once
// A small battle world for the game's tests: every game system, the test templates of
// content/templates/test baked on request, and helpers to place units and run frames.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Combat/CountryOwner.h"
#include "Combat/OwnerComponent.h"
#include "Game.h"
#include "Gameplay/StateSystemGroups.h"
#include "Help Instruments/HelpInstruments.h"
#include "Loading/LoadingScripts.h"
#include "engine/ecs/Ecs.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/BakeContext.h"
#include "engine/scene/Baker.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/transforms/Transforms.h"

class BattleTestWorld {
public:
    static constexpr float Frame = 1.0f / 60.0f;

    eng::ScriptRegistry scripts;
    eng::BakerRegistry bakers;
    std::unique_ptr<eng::ContentDatabase> content;
    std::vector<eng::ContentError> contentErrors;
    eng::World world;
    eng::EntityManager& em = world.GetEntityManager();
    std::unique_ptr<eng::BakeContext> baking;

    BattleTestWorld() {
        RegisterGameScripts(scripts);
        // Level scenes hold the loading module's restart and menu buttons.
        RegisterLoadingScripts(scripts);
        // The game's scenes hold the screenshot key.
        RegisterHelpInstrumentsScripts(scripts);
        RegisterGameBakers(bakers);
        AddGameSystems(world);
        content = std::make_unique<eng::ContentDatabase>(scripts, BATTLE_CONTENT_DIR);
        contentErrors = content->LoadTemplates();
        baking = std::make_unique<eng::BakeContext>(em, bakers);
    }

    // Errors of the test templates only; other content is not this fixture's business.
    std::string TestContentErrors() const {
        std::string out;
        for (const auto& e : contentErrors)
            if (e.file.find("templates/test/") != std::string::npos) out += e.ToString() + "\n";
        return out;
    }

    eng::Entity Template(const std::string& name) {
        const eng::GameObject* root = content->FindTemplate(name);
        EXPECT_NE(root, nullptr) << "missing template " << name << "\n" << TestContentErrors();
        return root ? baking->BakeTemplate(*root) : eng::Entity::Null();
    }

    // An instance placed at `position` turned `yawDegrees` about y; `owner` restamps the unit and
    // every member of its group that has an owner.
    eng::Entity Spawn(const std::string& name, eng::float3 position, float yawDegrees = 0,
                      std::optional<CountryOwner> owner = std::nullopt) {
        eng::Entity e = em.Instantiate(Template(name));
        auto t = em.GetComponentData<eng::LocalTransform>(e);
        t.Position = position;
        t.Rotation = eng::math::eulerDegrees({0, yawDegrees, 0});
        em.SetComponentData(e, t);
        if (owner) {
            for (auto member : em.GetBuffer<eng::LinkedEntityGroup>(e))
                if (em.HasComponent<OwnerComponent>(member.Value))
                    em.SetComponentData(member.Value, OwnerComponent{*owner});
        }
        return e;
    }

    // The members of an instance's group after the root, in template order.
    std::vector<eng::Entity> Parts(eng::Entity root) const {
        std::vector<eng::Entity> out;
        auto group = em.GetBuffer<eng::LinkedEntityGroup>(root);
        for (int i = 1; i < group.Length(); ++i) out.push_back(group[i].Value);
        return out;
    }

    void SetPlaying(bool playing) {
        world.GetExistingSystem<PlayingStateSystemGroup>()->Enabled = playing;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Update(Frame);
    }
    // One frame without the battle, so that new instances get world matrices and physics bodies
    // where they were placed.
    void Settle() {
        bool was = world.GetExistingSystem<PlayingStateSystemGroup>()->Enabled;
        SetPlaying(false);
        Step(2);
        SetPlaying(was);
    }

    template <class T>
    T Get(eng::Entity e) const {
        return em.GetComponentData<T>(e);
    }
    template <class T>
    int Count() const {
        return eng::QueryBuilder().WithAll<T>().Build(const_cast<eng::EntityManager&>(em)).CalculateEntityCount();
    }
};
