/*
 * Feeds broken content to ContentDatabase and checks that each fault is reported at the right
 * place while the healthy content still loads. A table of cases drives one parameterized test: it
 * writes the files into a temporary folder beside a good template, loads them, and looks for the
 * expected error. Further tests cover the printed form of an error, a scene that must not be
 * built, and directory entries that are not readable files. Snapshots of the folder taken before
 * and after loading must be equal, so files have to be written before the first one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "TestScripts.h"
#include "engine/scene/ContentDatabase.h"

using namespace eng;
using namespace scenetest;

namespace {

// One row of the table: the files to write and the one error that must be among those reported.
// Other errors may appear beside it.
struct BrokenCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path under content/, text
    std::string file;                                        // the file the error names, under content/
    int line;
    int column;  // 0: not checked
    // Path of the object from the file's root, such as Tank/Turret. It is empty where the JSON
    // text itself is at fault, as with a syntax error, a repeated key or too deep nesting, since
    // the error then belongs to no object.
    std::string object;
    // Field as the error names it, with list indexes and nested members spelled out, as in
    // availableUnits[0].unit.
    std::string field;
    std::string message;  // contained in the error's message
    // Templates that must not be found after loading. These include files that are correct in
    // themselves but depend on a broken one: in UsesABrokenTemplate only Bad has the misspelt
    // field, yet User, which refers to it, and Holder, which includes it, must be missing too.
    std::vector<std::string> absent;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Puts each error on an indented line of its own, for use in failure messages.
std::string Joined(const std::vector<ContentError>& errors) {
    std::string s;
    for (const auto& e : errors) s += "  " + e.ToString() + "\n";
    return s;
}

// A chain of `depth` objects, each the only child of the one before.
std::string NestedChildren(int depth) {
    // Each step opens an object and an array, so depth 2 gives two named objects around an empty
    // one and five levels of nesting. The 15000 used in the table gives 30001 levels, far past the
    // limit of 256.
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"name\": \"N\", \"children\": [";
    text += "{}";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

// Every file under `root` and its bytes: loading must not change the content folder.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    // Keyed by path and therefore sorted, so two snapshots compare equal whatever order the
    // directory walk returns.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // With an error code the check returns false for a symlink loop, where the overload
        // without one would throw.
        std::error_code ec;
        if (!entry.is_regular_file(ec)) {
            // Special entries are recorded but not opened: opening a FIFO for reading would block
            // until something opened it for writing.
            files[entry.path().string()] = "(not a regular file)";
            continue;
        }
        // Binary mode keeps the bytes as they are, so a changed line ending would show up as a
        // difference.
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

const std::vector<BrokenCase>& Cases() {
    // Lines and columns count from 1 in the text as written, comments included. A field's error
    // points at its key: in UnknownField 17 spaces stand before the key, giving column 18. A bad
    // list element is placed at the element itself, as in WrongListElement, and a number too large
    // for a double at the number. The syntax error in MalformedJson is placed at the last
    // character of the unexpected token, the closing quote at column 44.
    static const std::vector<BrokenCase> cases = {
        // Texts that used to crash the loader: each is an error like any other.
        {"NumberBeyondDouble",
         {{"templates/units/A.json", "{\n  \"name\": \"A\",\n  \"scale\": 1e309\n}"}},
         "templates/units/A.json", 3, 12, "", "", "number 1e309 is beyond the range of a double", {"units/A"}},
        {"NegativeBeyondDouble",
         {{"templates/units/A.json", "{ \"scripts\": [ { \"type\": \"TestShell\", \"speed\": -1E99999 } ] }"}},
         "templates/units/A.json", 1, 48, "", "", "beyond the range of a double", {"units/A"}},
        {"FloatBeyondFloat",
         {{"templates/units/A.json", "{ \"scripts\": [ { \"type\": \"TestShell\",\n    \"speed\": 1e39 } ] }"}},
         "templates/units/A.json", 2, 5, "A", "speed", "number 1e+39 is beyond the range of a float", {"units/A"}},
        {"DeepArrays",
         {{"templates/units/A.json", "{\"name\": \"A\",\n \"x\": " + std::string(40000, '[') + std::string(40000, ']') + "}"}},
         "templates/units/A.json", 2, 262, "", "", "nested deeper than 256 levels", {"units/A"}},
        {"DeepUnclosedArrays",
         {{"templates/units/A.json", std::string(40000, '[')}},
         "templates/units/A.json", 1, 257, "", "", "nested deeper than 256 levels", {"units/A"}},
        {"DeepChildren",
         {{"templates/units/A.json", NestedChildren(15000)}},
         "templates/units/A.json", 1, 0, "", "", "nested deeper than 256 levels", {"units/A"}},
        {"HugeEchoedValue",
         {{"templates/units/A.json", "{ \"scripts\": [ { \"type\": \"" + std::string(5000000, 'Q') + "\" } ] }"}},
         "templates/units/A.json", 1, 0, "A", "type", "unknown script type 'QQQQQQQQ", {"units/A"}},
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
    // The table is a local static, built on the first call, so it is ready when the suite below is
    // instantiated during static initialization, and the reference stays valid afterwards.
    return cases;
}

// Has no state of its own; the registry, folder and database are made inside the test body, so no
// case sees what another has written.
class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

}  // namespace

// Looks for one error that matches the row in every part, then checks that the good template is
// all that was loaded.
TEST_P(BrokenContent, ErrorNamesFileLineAndFieldAndNothingIsHalfLoaded) {
    const BrokenCase& c = GetParam();
    ScriptRegistry registry;
    RegisterTestScripts(registry);
    TempContent content;
    // A correct template present in every case. It shows that one bad file does not stop the
    // others, and NestedStructReference also uses it as a template lacking the wanted script.
    content.Write("templates/shells/Bullet.json", R"({ "scripts": [ { "type": "TestShell" } ] })");
    for (const auto& [path, text] : c.files) content.Write(path, text);
    // Taken once all files are written, so that any difference later comes from loading.
    const auto before = Snapshot(content.Root());

    ContentDatabase db(registry, content.Root());
    std::vector<ContentError> errors = db.LoadTemplates();
    EXPECT_TRUE(Snapshot(content.Root()) == before) << "the content folder changed";

    // Errors carry the full path with forward slashes, so the expected one is built the same way
    // from the temporary root.
    std::string file = (content.Root() / c.file).generic_string();
    bool found = false;
    for (const ContentError& e : errors) {
        // All parts must match within a single error; a right line in one and a right message in
        // another do not count. The message is matched as a substring, which lets HugeEchoedValue
        // give only the start of its five million characters.
        found = found || (e.file == file && e.line == c.line && (c.column == 0 || e.column == c.column) &&
                          e.object == c.object && e.field == c.field && e.message.find(c.message) != std::string::npos);
        // Errors belong to the broken files only.
        EXPECT_EQ(e.file.find("Bullet"), std::string::npos) << e.ToString();
        // Echoed names and values are cut: a report stays readable whatever the file holds.
        EXPECT_LT(e.ToString().size(), 1500u);
    }
    EXPECT_TRUE(found) << "wanted " << c.file << ":" << c.line << ":" << c.column << " object '" << c.object
                       << "' field '" << c.field << "': " << c.message << "\ngot:\n"
                       << Joined(errors);
    // Non-fatal checks, so one run lists each template that should be missing and is not.
    for (const std::string& name : c.absent) EXPECT_EQ(db.FindTemplate(name), nullptr) << name;
    EXPECT_NE(db.FindTemplate("shells/Bullet"), nullptr);
    // Bullet must be the whole list. A broken template that a row forgot to name as absent would
    // still fail here.
    EXPECT_EQ(db.Templates(), (std::vector<const GameObject*>{db.FindTemplate("shells/Bullet")}));
}

// The lambda turns the case name into the test's suffix, so names in the table must be unique and
// made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Content, BrokenContent, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContentErrors, MessageNamesFileLineObjectScriptAndField) {
    // The values stand in the order file, line, column, object, script, field, message.
    ContentError e{"content/templates/units/Tank.json", 12, 5, "Tank/Turret", "TurretAuthoring", "attackDistance",
                   "expected a number, got string"};
    EXPECT_EQ(e.ToString(),
              "content/templates/units/Tank.json:12:5: object 'Tank/Turret' script 'TurretAuthoring' field "
              "'attackDistance': expected a number, got string");
    EXPECT_EQ((ContentError{"content/scenes/X.json", 0, 0, "", "", "", "no such scene"}).ToString(),
              "content/scenes/X.json: no such scene");
}

// The scene has two separate faults, an include of a broken template and a reference to an object
// that does not exist. Both must be reported by one load, and no partial scene returned.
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
    // Only Bad.json counts here; the faults in the scene file are not reported until the scene is
    // loaded.
    EXPECT_EQ(db.LoadTemplates().size(), 1u);

    std::vector<ContentError> errors;
    EXPECT_EQ(db.LoadScene("Level", errors), nullptr);
    // Must stop the test on failure, because both elements are read below. The order is that of
    // the scene file.
    ASSERT_EQ(errors.size(), 2u) << Joined(errors);
    std::string file = (content.Root() / "scenes/Level.json").generic_string();
    // The object is called Enemy, the name given beside the include. Column 7 is the include key:
    // four spaces, a brace and a space come before it.
    EXPECT_EQ(errors[0].ToString(), file + ":5:7: object 'Enemy' field 'include': template 'units/Bad' has errors");
    EXPECT_EQ(errors[1].ToString(),
              file + ":6:63: object 'Camera' script 'TestSpawner' field 'target': no object 'Good/Nope' in this file");

    // Emptied so that the count below covers only the second load.
    errors.clear();
    EXPECT_EQ(db.LoadScene("Missing", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "no such scene");
}

// Entries of the content folders that cannot be read as files: reported by name and skipped,
// without blocking (a FIFO) or aborting the walk (a symlink loop); the rest loads.
TEST(ContentErrors, UnreadableEntriesAreReportedAndTheRestLoads) {
    // A kind of directory entry that is not a readable file, with the function that creates it and
    // the text the error must contain.
    struct Special {
        const char* name;
        std::string path;  // under content/
        // The symlink is given its own file name as a relative target, so resolving it leads back
        // to itself without end.
        std::function<void(const std::filesystem::path&)> make;
        // For the symlink this includes the system's own wording of the error, so it depends on
        // the platform's C library.
        std::string message;
    } specials[] = {
        {"SymlinkLoop", "templates/units/Loop.json",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink(p.filename(), p); },
         "cannot read it: Too many levels of symbolic links"},
        {"Fifo", "templates/units/Pipe.json", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0644); },
         "not a regular file"},
    };
    // The folder and registry are made anew in each round, so the two kinds of entry are tested
    // apart from each other.
    for (const Special& c : specials) {
        // Adds the case name to failures inside this round, which otherwise would not tell which
        // entry was in use.
        SCOPED_TRACE(c.name);
        ScriptRegistry registry;
        RegisterTestScripts(registry);
        TempContent content;
        content.Write("templates/units/Good.json", R"({ "scripts": [ { "type": "TestShell" } ] })");
        content.Write("scenes/Level.json", R"({ "objects": [ { "include": "units/Good" } ] })");
        // Made after the good files are written and before the snapshot, which records such
        // entries by a fixed text.
        c.make(content.Root() / c.path);
        // The same entry beside the scenes, under a scene's name: it must not hide the others.
        c.make(content.Root() / "scenes" / std::filesystem::path(c.path).filename());
        const auto before = Snapshot(content.Root());

        ContentDatabase db(registry, content.Root());
        std::vector<ContentError> errors = db.LoadTemplates();
        // Exactly one error: the entry put beside the scenes must not be reported while templates
        // are loaded.
        ASSERT_EQ(errors.size(), 1u) << Joined(errors);
        EXPECT_EQ(errors[0].file, (content.Root() / c.path).generic_string());
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].ToString();
        EXPECT_NE(db.FindTemplate("units/Good"), nullptr);

        // The special entry also ends in .json but must not be offered as a scene.
        EXPECT_EQ(db.SceneNames(), std::vector<std::string>{"Level"});
        std::vector<ContentError> sceneErrors;
        EXPECT_NE(db.LoadScene("Level", sceneErrors), nullptr) << Joined(sceneErrors);
        // Drops folder and extension, so templates/units/Loop.json gives Loop, the name under
        // which the entry in scenes would be loaded.
        const std::string special = std::filesystem::path(c.path).stem().string();
        // Asked for by name, the entry must fail with the reason it cannot be read, not merely as
        // an unknown scene.
        EXPECT_EQ(db.LoadScene(special, sceneErrors), nullptr);
        ASSERT_EQ(sceneErrors.size(), 1u);
        EXPECT_NE(sceneErrors[0].message.find(c.message), std::string::npos) << sceneErrors[0].ToString();
        EXPECT_TRUE(Snapshot(content.Root()) == before);
    }
}
