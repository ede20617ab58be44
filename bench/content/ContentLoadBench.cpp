// Loading a realistic number of templates: the content database builds every template's object
// tree, reading fields and resolving includes and references. Target: under 100 ms for 200.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/ContentDatabase.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/scene/TemplateRef.h"

namespace {

// Templates spell these as strings, such as "side": "Red". BM_LoadTemplates registers the names,
// so a value added here needs a name there before JSON can use it.
enum class Side : int32_t { Neutral, Red, Blue };

// Describe ties each JSON key to a member, so the keys written by GeneratedContent must match the
// names given here; the same holds for the other two scripts.
struct ShellScript : eng::Script {
    float speed = 0, damage = 0, radius = 0;
    static void Describe(eng::ScriptType<ShellScript>& t) {
        t.Field("speed", &ShellScript::speed);
        t.Field("damage", &ShellScript::damage);
        t.Field("radius", &ShellScript::radius);
    }
};

// Adds the field kinds beyond plain numbers: string, bool, enum, vector and template reference.
// The generated text gives shellPrefab a template and vfxPrefab null, so a filled and an empty
// reference are both read.
struct WeaponScript : eng::Script {
    std::string weaponName;
    bool primary = false;
    Side side = Side::Neutral;
    float attackDistance = 0, accuracy = 0, firerate = 0, reloadTime = 0, rotationSpeed = 0;
    int32_t ammoCapacity = 0;
    eng::float2 spawnShellOffset{0};
    eng::TemplateRef shellPrefab, vfxPrefab;
    static void Describe(eng::ScriptType<WeaponScript>& t) {
        t.Field("weaponName", &WeaponScript::weaponName);
        t.Field("primary", &WeaponScript::primary);
        t.Field("side", &WeaponScript::side);
        t.Field("attackDistance", &WeaponScript::attackDistance);
        t.Field("accuracy", &WeaponScript::accuracy);
        t.Field("firerate", &WeaponScript::firerate);
        t.Field("reloadTime", &WeaponScript::reloadTime);
        t.Field("rotationSpeed", &WeaponScript::rotationSpeed);
        t.Field("ammoCapacity", &WeaponScript::ammoCapacity);
        t.Field("spawnShellOffset", &WeaponScript::spawnShellOffset);
        t.Field("shellPrefab", &WeaponScript::shellPrefab);
        t.Field("vfxPrefab", &WeaponScript::vfxPrefab);
    }
};

// Adds references within the object tree, to an object and to a script on another object, and a
// list of vectors. In JSON both references are paths of names that start at the unit's root.
struct UnitScript : eng::Script {
    int32_t price = 0;
    Side side = Side::Neutral;
    float health = 0, armor = 0;
    std::string nameKey;
    eng::GameObject* muzzle = nullptr;
    WeaponScript* mainWeapon = nullptr;
    std::vector<eng::float3> waypoints;
    static void Describe(eng::ScriptType<UnitScript>& t) {
        t.Field("price", &UnitScript::price);
        t.Field("side", &UnitScript::side);
        t.Field("health", &UnitScript::health);
        t.Field("armor", &UnitScript::armor);
        t.Field("nameKey", &UnitScript::nameKey);
        t.Field("muzzle", &UnitScript::muzzle);
        t.Field("mainWeapon", &UnitScript::mainWeapon);
        t.Field("waypoints", &UnitScript::waypoints);
    }
};

// Returns one script entry as JSON text for a turret's "scripts" list. Only the gun's name and the
// shell vary; `shell` is a path below templates without the extension, such as shells/Shell7.
std::string Weapon(int i, const std::string& shell) {
    return R"({ "type": "WeaponScript", "weaponName": "Gun )" + std::to_string(i) +
           R"(", "primary": true, "side": "Red", "attackDistance": 40.5, "accuracy": 0.8, "firerate": 1.5,
        "reloadTime": 4, "rotationSpeed": 90, "ammoCapacity": 5, "spawnShellOffset": [1.2, 0.4],
        "shellPrefab": { "template": ")" + shell + R"(" }, "vfxPrefab": null })";
}

// 20 shells, 30 turrets (each firing a shell), 150 units (each with a turret included twice).
class GeneratedContent {
public:
    GeneratedContent() {
        // mkdtemp overwrites the six X's in place and creates the folder, so the pattern has to be
        // a writable string and each run gets a folder of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "content-bench-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        for (int i = 0; i < 20; ++i)
            Write("templates/shells/Shell" + std::to_string(i) + ".json",
                  R"({ "name": "Shell", "scripts": [ { "type": "ShellScript", "speed": 80, "damage": 25, "radius": 0.5 } ] })");
        // The remainder reuses shells: turrets 0 to 19 take shells 0 to 19, and turrets 20 to 29
        // take shells 0 to 9 again. The first line of the text is a comment, so the loader has to
        // cope with one in each turret file.
        for (int i = 0; i < 30; ++i)
            Write("templates/turrets/Turret" + std::to_string(i) + ".json",
                  "// turret\n{ \"name\": \"Turret\", \"position\": [0, 1.5, 0], \"scripts\": [ " +
                      Weapon(i, "shells/Shell" + std::to_string(i % 20)) +
                      " ], \"children\": [ { \"name\": \"Barrel\", \"position\": [0, 0, 1.5] } ] }");
        // Each turret serves five units, for instance Turret3 in units 3, 33, 63, 93 and 123, and
        // is included twice in each, which makes 300 includes in all.
        for (int i = 0; i < 150; ++i) {
            std::string turret = "turrets/Turret" + std::to_string(i % 30);
            // The muzzle path Unit/Main/Barrel relies on the include's "name" replacing the
            // turret's own, and on the child Barrel that the turret file brings along. Rename any
            // of them and the paths here must follow.
            Write("templates/units/Unit" + std::to_string(i) + ".json", R"({
  "name": "Unit", "rotation": [0, 90, 0],
  "scripts": [ { "type": "UnitScript", "price": 150, "side": "Blue", "health": 300, "armor": 12.5,
                 "nameKey": "unit_name", "muzzle": { "object": "Unit/Main/Barrel" },
                 "mainWeapon": { "object": "Unit/Main", "script": "WeaponScript" },
                 "waypoints": [[0, 0, 1], [0, 0, 2], [0, 0, 3]] } ],
  "children": [
    { "include": ")" + turret + R"(", "name": "Main", "position": [0, 2, 0] },
    { "include": ")" + turret + R"(", "name": "Rear", "position": [0, 2, -1], "rotation": [0, 180, 0] },
    { "name": "Hull", "children": [ { "name": "TrackLeft" }, { "name": "TrackRight" } ] }
  ]
})");
        }
    }
    ~GeneratedContent() {
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    void Write(const std::string& rel, const std::string& text) {
        // An ofstream does not create folders, so the parents are made first. The temporary stream
        // closes at the end of its statement, which puts the whole text in the file before a load
        // reads it.
        std::filesystem::path p = root_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::filesystem::path root_;
};

// Registration and the writing of the files happen once, before the timed loop. Each iteration
// then loads from disk into a new database, and the destruction of that database at the end of the
// loop body is timed as well.
void BM_LoadTemplates(benchmark::State& state) {
    eng::ScriptRegistry registry;
    registry.Enums().Register<Side>("Side", {{"Neutral", Side::Neutral}, {"Red", Side::Red}, {"Blue", Side::Blue}});
    registry.Register<ShellScript>("ShellScript");
    registry.Register<WeaponScript>("WeaponScript");
    registry.Register<UnitScript>("UnitScript");
    GeneratedContent content;
    for (auto _ : state) {
        eng::ContentDatabase db(registry, content.Root());
        std::vector<eng::ContentError> errors = db.LoadTemplates();
        // 200 is 20 shells, 30 turrets and 150 units; change it, and the counter below, together
        // with the loops in GeneratedContent. Without this test a load that gave up early would
        // pass for a fast one.
        if (!errors.empty() || db.Templates().size() != 200) {
            state.SkipWithError(errors.empty() ? "not every template loaded" : errors.front().ToString().c_str());
            // SkipWithError only marks the run as failed; leaving the loop is up to us.
            break;
        }
        benchmark::DoNotOptimize(db.Templates().data());
    }
    state.counters["templates"] = 200;
}
BENCHMARK(BM_LoadTemplates)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
