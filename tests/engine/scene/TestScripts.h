/*
 * Supplies the scene tests with script types, a function that registers them, and a disposable
 * content folder. Each script with settable members lists them by name in a static Describe, and
 * between them the members cover numbers, enums, strings, vectors, nested structs, asset
 * references and pointers to objects or other scripts. RegisterTestScripts hands the scripts and
 * the TestSide enum to a registry under string names. TempContent ties the files written through
 * it to its own lifetime, so it has to outlive whatever still reads from its root.
 */
#pragma once
// Script types used only by these tests, shaped like the game's authoring classes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/AudioClipRef.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/scene/SpriteRef.h"
#include "engine/scene/TemplateRef.h"

namespace scenetest {

enum class TestSide : int32_t { Neutral = 0, Red = 1, Blue = 2 };

// Not a script: found on scripts through GetScripts / GetScriptsInChildren by cross-cast.
class ITestStats {
public:
    virtual ~ITestStats() = default;
    virtual float Reach() const = 0;
};

// GetArmor is pure, so a plain TestBaseUnit can't be created although the type is registered.
// Pointers of this type, such as TestPreviewer::unit, therefore refer to a derived script like
// TestUnitAuthoring.
class TestBaseUnit : public eng::Script {
public:
    int32_t price = 0;
    TestSide side = TestSide::Neutral;
    float health = 1.0f;
    virtual int32_t GetArmor() const = 0;

    static void Describe(eng::ScriptType<TestBaseUnit>& t) {
        t.Field("price", &TestBaseUnit::price);
        t.Field("side", &TestBaseUnit::side);
        t.Field("health", &TestBaseUnit::health);
    }
};

// ITestStats is a second base unrelated to eng::Script, so reaching it from a Script pointer takes
// a dynamic_cast. The default reach of 5 differs from TestUnitAuthoring's 10, which tells the two
// apart through the interface.
class TestTurretAuthoring : public eng::Script, public ITestStats {
public:
    float attackDistance = 5.0f;
    bool primary = false;
    eng::TemplateRef shellPrefab;
    float Reach() const override { return attackDistance; }

    static void Describe(eng::ScriptType<TestTurretAuthoring>& t) {
        t.Field("attackDistance", &TestTurretAuthoring::attackDistance);
        t.Field("primary", &TestTurretAuthoring::primary);
        t.Field("shellPrefab", &TestTurretAuthoring::shellPrefab);
    }
};

class TestUnitAuthoring : public TestBaseUnit, public ITestStats {
public:
    std::string weaponName = "none";
    float attackDistance = 10.0f;
    eng::float2 spawnShellOffset{0.0f};
    eng::float3 aimOffset{0.0f};
    eng::quaternion aim = eng::math::identity();
    std::vector<float> ranges;
    std::vector<TestSide> allies;
    eng::TemplateRef shellPrefab;
    eng::TemplateRef vfxPrefab;
    // Both pointers are non-owning: nothing in this class deletes them, and they stay null until
    // set.
    eng::GameObject* muzzle = nullptr;
    TestTurretAuthoring* turret = nullptr;

    int32_t GetArmor() const override { return 0; }
    float Reach() const override { return attackDistance; }

    static void Describe(eng::ScriptType<TestUnitAuthoring>& t) {
        // This Describe hides the one in TestBaseUnit, and the lines below name only members
        // declared here. The Base call is what brings in price, side and health.
        t.Base<TestBaseUnit>();
        t.Field("weaponName", &TestUnitAuthoring::weaponName);
        t.Field("attackDistance", &TestUnitAuthoring::attackDistance);
        t.Field("spawnShellOffset", &TestUnitAuthoring::spawnShellOffset);
        t.Field("aimOffset", &TestUnitAuthoring::aimOffset);
        t.Field("aim", &TestUnitAuthoring::aim);
        t.Field("ranges", &TestUnitAuthoring::ranges);
        t.Field("allies", &TestUnitAuthoring::allies);
        t.Field("shellPrefab", &TestUnitAuthoring::shellPrefab);
        t.Field("vfxPrefab", &TestUnitAuthoring::vfxPrefab);
        t.Field("muzzle", &TestUnitAuthoring::muzzle);
        t.Field("turret", &TestUnitAuthoring::turret);
    }
};

class TestShell : public eng::Script {
public:
    float speed = 1.0f;
    float damage = 1.0f;

    static void Describe(eng::ScriptType<TestShell>& t) {
        t.Field("speed", &TestShell::speed);
        t.Field("damage", &TestShell::damage);
    }
};

class TestPreviewer : public eng::Script {
public:
    std::string unitNameKey;
    eng::SpriteRef unitSprite;
    eng::AudioClipRef clickSound;
    TestBaseUnit* unit = nullptr;

    static void Describe(eng::ScriptType<TestPreviewer>& t) {
        t.Field("unitNameKey", &TestPreviewer::unitNameKey);
        t.Field("unitSprite", &TestPreviewer::unitSprite);
        t.Field("clickSound", &TestPreviewer::clickSound);
        t.Field("unit", &TestPreviewer::unit);
    }
};

// A plain value, not a script: it is described through StructType, is absent from
// RegisterTestScripts, and is used as the element type of TestSpawner::availableUnits.
struct TestUnitAndPreviewer {
    TestBaseUnit* unit = nullptr;
    TestPreviewer* previewer = nullptr;

    static void Describe(eng::StructType<TestUnitAndPreviewer>& t) {
        t.Field("unit", &TestUnitAndPreviewer::unit);
        t.Field("previewer", &TestUnitAndPreviewer::previewer);
    }
};

class TestSpawner : public eng::Script {
public:
    std::vector<TestUnitAndPreviewer> availableUnits;
    eng::GameObject* target = nullptr;
    TestTurretAuthoring* mainTurret = nullptr;
    std::vector<eng::GameObject*> waypoints;
    int32_t currentSelectedUnit = -1;  // not editor-set

    // currentSelectedUnit is not listed, so it keeps its starting -1, which is no valid index into
    // availableUnits, until code changes it.
    static void Describe(eng::ScriptType<TestSpawner>& t) {
        t.Field("availableUnits", &TestSpawner::availableUnits);
        t.Field("target", &TestSpawner::target);
        t.Field("mainTurret", &TestSpawner::mainTurret);
        t.Field("waypoints", &TestSpawner::waypoints);
    }
};

// A labelled script without editor fields, for order checks.
class TestTag : public eng::Script {
public:
    // Declaring the labelled constructor suppresses the implicit default one, so it is requested
    // explicitly to keep the type constructible without arguments.
    TestTag() = default;
    explicit TestTag(std::string l) : label(std::move(l)) {}
    std::string label;
};

inline void RegisterTestScripts(eng::ScriptRegistry& r) {
    r.Enums().Register<TestSide>("TestSide",
                                 {{"Neutral", TestSide::Neutral}, {"Red", TestSide::Red}, {"Blue", TestSide::Blue}});
    r.Register<TestBaseUnit>("TestBaseUnit");
    r.Register<TestUnitAuthoring>("TestUnitAuthoring");
    r.Register<TestTurretAuthoring>("TestTurretAuthoring");
    r.Register<TestShell>("TestShell");
    r.Register<TestPreviewer>("TestPreviewer");
    r.Register<TestSpawner>("TestSpawner");
    r.Register<TestTag>("TestTag");
}

// A content folder of its own under the system's temporary directory, removed afterwards.
class TempContent {
public:
    TempContent() {
        // mkdtemp overwrites the six trailing X's in place while creating a uniquely named folder,
        // so it needs a writable buffer. root_ copies the resulting text before the pattern goes
        // out of scope.
        std::string pattern = (std::filesystem::temp_directory_path() / "scene-content-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "templates");
        std::filesystem::create_directories(root_ / "scenes");
    }
    ~TempContent() {
        // With an error_code a failed removal is ignored; the throwing overload would end the
        // program if it threw from this destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // Two copies would share one folder, and the first to be destroyed would delete it under the
    // other.
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    // Pass a relative path: joining an absolute one would discard root_ and write outside the
    // folder. Missing parent folders are created, and an existing file is replaced. Binary mode
    // keeps line endings as given, and the temporary stream closes before the function returns.
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace scenetest
