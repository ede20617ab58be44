#include <gtest/gtest.h>

#include "TestScripts.h"
#include "engine/scene/ContentDatabase.h"

using namespace eng;
using namespace scenetest;

namespace {

struct BrokenCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path under content/, text
    std::string file;                                        // the file the error names, under content/
    int line;
    int column;  // 0: not checked
    std::string object;
    std::string field;
    std::string message;  // contained in the error's message
    std::vector<std::string> absent;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

std::string Joined(const std::vector<ContentError>& errors) {
    std::string s;
    for (const auto& e : errors) s += "  " + e.ToString() + "\n";
    return s;
}

const std::vector<BrokenCase>& Cases() {
    static const std::vector<BrokenCase> cases = {
        {"MalformedJson",
         {{"templates/units/A.json", R"({
  "name": "A",
  "scripts": [ { "type": "TestShell" "speed": 3 } ]
})"}},
         "templates/units/A.json", 3, 44, "", "", "syntax error", {"units/A"}},
        {"UnknownScriptType",
         {{"templates/units/A.json", R"({
  "scripts": [
    { "type": "NoSuchScript" }
  ]
})"}},
         "templates/units/A.json", 3, 7, "A", "type", "unknown script type 'NoSuchScript'", {"units/A"}},
        {"UnknownField",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestShell",
                 "spede": 3 } ]
})"}},
         "templates/units/A.json", 3, 18, "A", "spede", "unknown field", {"units/A"}},
        {"WrongTypeInAChild",
         {{"templates/units/Tank.json", R"({
  "name": "Tank",
  "children": [ { "name": "Turret",
    "scripts": [ { "type": "TestTurretAuthoring",
      "attackDistance": "far" } ] } ]
})"}},
         "templates/units/Tank.json", 5, 7, "Tank/Turret", "attackDistance", "expected a number, got string",
         {"units/Tank"}},
        {"FractionForAnInteger",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestUnitAuthoring",
    "price": 1.5 } ]
})"}},
         "templates/units/A.json", 3, 5, "A", "price", "expected an integer, got number 1.5", {"units/A"}},
        {"EnumMemberMissing",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestUnitAuthoring",
    "side": "Green" } ]
})"}},
         "templates/units/A.json", 3, 5, "A", "side", "'Green' is not a member of TestSide (Neutral, Red, Blue)",
         {"units/A"}},
        {"WrongListElement",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestUnitAuthoring",
    "ranges": [1,
               "x"] } ]
})"}},
         "templates/units/A.json", 4, 16, "A", "ranges[1]", "expected a number, got string", {"units/A"}},
        {"DanglingObject",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestUnitAuthoring",
    "muzzle": { "object": "A/Nope" } } ]
})"}},
         "templates/units/A.json", 3, 5, "A", "muzzle", "no object 'A/Nope' in this file", {"units/A"}},
        {"AmbiguousObjectPath",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestUnitAuthoring",
    "muzzle": { "object": "A/Wheel" } } ],
  "children": [ { "name": "Wheel" }, { "name": "Wheel" } ]
})"}},
         "templates/units/A.json", 3, 5, "A", "muzzle", "'A/Wheel' is ambiguous", {"units/A"}},
        {"DanglingTemplate",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestUnitAuthoring",
    "shellPrefab": { "template": "shells/Nope" } } ]
})"}},
         "templates/units/A.json", 3, 5, "A", "shellPrefab", "no template 'shells/Nope'", {"units/A"}},
        {"NoScriptOfTheFieldsType",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestUnitAuthoring",
    "turret": { "object": "A" } } ]
})"}},
         "templates/units/A.json", 3, 5, "A", "turret", "object 'A' has no script of type 'TestTurretAuthoring'",
         {"units/A"}},
        {"NestedStructReference",
         {{"templates/Spawner.json", R"({
  "scripts": [ { "type": "TestSpawner", "availableUnits": [
    { "unit": { "template": "shells/Bullet" } } ] } ]
})"}},
         "templates/Spawner.json", 3, 7, "Spawner", "availableUnits[0].unit",
         "template 'shells/Bullet' has no script of type 'TestBaseUnit'", {"Spawner"}},
        {"MissingSprite",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestPreviewer",
    "unitSprite": { "sprite": "sprites/none.png" } } ]
})"}},
         "templates/units/A.json", 3, 5, "A", "unitSprite", "sprite file 'sprites/none.png' does not exist",
         {"units/A"}},
        {"MissingClip",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestPreviewer",
    "clickSound": { "clip": "sounds/none.wav" } } ]
})"}},
         "templates/units/A.json", 3, 5, "A", "clickSound", "sound clip file 'sounds/none.wav' does not exist",
         {"units/A"}},
        {"AbstractScriptType",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestBaseUnit" } ]
})"}},
         "templates/units/A.json", 2, 18, "A", "type", "script type 'TestBaseUnit' is abstract", {"units/A"}},
        {"UnknownObjectKey",
         {{"templates/units/A.json", R"({
  "children": [ { "name": "Hull",
                  "positon": [0, 0, 0] } ]
})"}},
         "templates/units/A.json", 3, 19, "A/Hull", "positon", "unknown key", {"units/A"}},
        {"RepeatedKey",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestUnitAuthoring", "price": 1,
                 "price": 2 } ]
})"}},
         "templates/units/A.json", 3, 18, "", "", "key 'price' appears more than once", {"units/A"}},
        {"PositionOfTwoNumbers",
         {{"templates/units/A.json", R"({
  "name": "A",
  "position": [1, 2]
})"}},
         "templates/units/A.json", 3, 3, "A", "position", "expected [x, y, z], got array", {"units/A"}},
        {"CommentsAndStringsDoNotShiftLines",
         {{"templates/units/A.json", R"({
  // a note with { braces: [ and "quotes" }
  "name": "A \"{[\" odd",
  /* block { comment
     "scripts": ] */
  "scripts": [ { "type": "TestShell",
    "speed": true } ]
})"}},
         "templates/units/A.json", 7, 5, "A \"{[\" odd", "speed", "expected a number, got boolean", {"units/A"}},
        {"ByteOrderMark",
         {{"templates/units/A.json", "\xEF\xBB\xBF{\n  \"scripts\": [ { \"type\": \"TestShell\", \"speed\": \"x\" } ]\n}"}},
         "templates/units/A.json", 2, 39, "A", "speed", "expected a number, got string", {"units/A"}},
        {"IncludesItself",
         {{"templates/units/A.json", R"({
  "children": [ { "include": "units/A" } ]
})"}},
         "templates/units/A.json", 2, 19, "A/A", "include", "template includes itself: units/A -> units/A",
         {"units/A"}},
        {"IncludeCycle",
         {{"templates/units/A.json", R"({
  "children": [ { "include": "units/B" } ]
})"},
          {"templates/units/B.json", R"({
  "children": [ { "include": "units/A" } ]
})"}},
         "templates/units/B.json", 2, 19, "B/A", "include", "template includes itself: units/A -> units/B -> units/A",
         {"units/A", "units/B"}},
        {"ReferenceCycle",
         {{"templates/units/A.json", R"({
  "scripts": [ { "type": "TestUnitAuthoring", "shellPrefab": { "template": "units/B" } } ]
})"},
          {"templates/units/B.json", R"({
  "scripts": [ { "type": "TestUnitAuthoring",
                 "shellPrefab": { "template": "units/A" } } ]
})"}},
         "templates/units/B.json", 3, 18, "B", "shellPrefab",
         "templates refer to each other in a cycle: units/A -> units/B -> units/A", {"units/A", "units/B"}},
        {"UsesABrokenTemplate",
         {{"templates/units/Bad.json", R"({
  "scripts": [ { "type": "TestShell", "sped": 1 } ]
})"},
          {"templates/units/User.json", R"({
  "scripts": [ { "type": "TestUnitAuthoring",
    "shellPrefab": { "template": "units/Bad" } } ]
})"},
          {"templates/units/Holder.json", R"({
  "children": [ { "include": "units/Bad" } ]
})"}},
         "templates/units/User.json", 3, 5, "User", "shellPrefab", "template 'units/Bad' has errors",
         {"units/Bad", "units/User", "units/Holder"}},
    };
    return cases;
}

class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

}  // namespace

TEST_P(BrokenContent, ErrorNamesFileLineAndFieldAndNothingIsHalfLoaded) {
    const BrokenCase& c = GetParam();
    ScriptRegistry registry;
    RegisterTestScripts(registry);
    TempContent content;
    content.Write("templates/shells/Bullet.json", R"({ "scripts": [ { "type": "TestShell" } ] })");
    for (const auto& [path, text] : c.files) content.Write(path, text);

    ContentDatabase db(registry, content.Root());
    std::vector<ContentError> errors = db.LoadTemplates();

    std::string file = (content.Root() / c.file).generic_string();
    bool found = false;
    for (const ContentError& e : errors) {
        found = found || (e.file == file && e.line == c.line && (c.column == 0 || e.column == c.column) &&
                          e.object == c.object && e.field == c.field && e.message.find(c.message) != std::string::npos);
        // Errors belong to the broken files only.
        EXPECT_EQ(e.file.find("Bullet"), std::string::npos) << e.ToString();
    }
    EXPECT_TRUE(found) << "wanted " << c.file << ":" << c.line << ":" << c.column << " object '" << c.object
                       << "' field '" << c.field << "': " << c.message << "\ngot:\n"
                       << Joined(errors);
    for (const std::string& name : c.absent) EXPECT_EQ(db.FindTemplate(name), nullptr) << name;
    EXPECT_NE(db.FindTemplate("shells/Bullet"), nullptr);
    EXPECT_EQ(db.Templates(), (std::vector<const GameObject*>{db.FindTemplate("shells/Bullet")}));
}

INSTANTIATE_TEST_SUITE_P(Content, BrokenContent, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContentErrors, MessageNamesFileLineObjectScriptAndField) {
    ContentError e{"content/templates/units/Tank.json", 12, 5, "Tank/Turret", "TurretAuthoring", "attackDistance",
                   "expected a number, got string"};
    EXPECT_EQ(e.ToString(),
              "content/templates/units/Tank.json:12:5: object 'Tank/Turret' script 'TurretAuthoring' field "
              "'attackDistance': expected a number, got string");
    EXPECT_EQ((ContentError{"content/scenes/X.json", 0, 0, "", "", "", "no such scene"}).ToString(),
              "content/scenes/X.json: no such scene");
}

TEST(ContentErrors, SceneWithAnErrorIsNotBuilt) {
    ScriptRegistry registry;
    RegisterTestScripts(registry);
    TempContent content;
    content.Write("templates/units/Bad.json", R"({ "scripts": [ { "type": "TestShell", "sped": 1 } ] })");
    content.Write("templates/units/Good.json", R"({ "scripts": [ { "type": "TestShell" } ] })");
    content.Write("scenes/Level.json", R"({
  "name": "Level",
  "objects": [
    { "include": "units/Good" },
    { "include": "units/Bad", "name": "Enemy" },
    { "name": "Camera", "scripts": [ { "type": "TestSpawner", "target": { "object": "Good/Nope" } } ] }
  ]
})");
    ContentDatabase db(registry, content.Root());
    EXPECT_EQ(db.LoadTemplates().size(), 1u);

    std::vector<ContentError> errors;
    EXPECT_EQ(db.LoadScene("Level", errors), nullptr);
    ASSERT_EQ(errors.size(), 2u) << Joined(errors);
    std::string file = (content.Root() / "scenes/Level.json").generic_string();
    EXPECT_EQ(errors[0].ToString(), file + ":5:7: object 'Enemy' field 'include': template 'units/Bad' has errors");
    EXPECT_EQ(errors[1].ToString(),
              file + ":6:63: object 'Camera' script 'TestSpawner' field 'target': no object 'Good/Nope' in this file");

    errors.clear();
    EXPECT_EQ(db.LoadScene("Missing", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "no such scene");
}
