// The game's interface content: every scene and template reads without errors with every module's
// scripts registered, and every call a button makes names an operation its target can make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game.h"
#include "HelpInstruments.h"
#include "Help Instruments/HelpInstruments.h"
#include "Loading/LoadingScripts.h"
#include "engine/scene/ContentDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/ui/BindingRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiObjectPath.h"

namespace {

// The constructor registers the scripts and loads the templates, so each test starts with a
// database of its own and the template errors already gathered.
class InterfaceContent : public ::testing::Test {
protected:
    // The database is built from this registry and members are destroyed in reverse order, so the
    // registry has to be declared first to outlive it.
    eng::ScriptRegistry scripts;
    std::unique_ptr<eng::ContentDatabase> content;
    std::vector<eng::ContentError> templateErrors;

    InterfaceContent() {
        RegisterGameScripts(scripts);
        RegisterLoadingScripts(scripts);
        // The game's scenes hold the screenshot key.
        RegisterHelpInstrumentsScripts(scripts);
        RegisterHelpInstrumentsScripts(scripts);
        content = std::make_unique<eng::ContentDatabase>(scripts, BATTLE_CONTENT_DIR);
        templateErrors = content->LoadTemplates();
    }

    // Returns one line for each onClick entry with a problem, giving the template or scene, the
    // button's object path and the entry's index; an empty string means no problem was found.
    static std::string BadCalls(const eng::GameObject& root, const std::string& where) {
        std::string out;
        for (const eng::Button* b : root.GetScriptsInChildren<eng::Button>(true))
            for (size_t i = 0; i < b->onClick.size(); ++i) {
                const std::string problem = eng::BindingRegistry::Default().Problem(b->onClick[i]);
                if (!problem.empty())
                    out += where + ": '" + eng::UiObjectPath(b->GetGameObject()) + "' onClick[" + std::to_string(i) +
                           "]: " + problem + "\n";
            }
        return out;
    }
};

TEST_F(InterfaceContent, EveryTemplateReadsAndItsButtonsCallWhatExists) {
    std::string errors;
    for (const eng::ContentError& e : templateErrors) errors += e.ToString() + "\n";
    EXPECT_TRUE(templateErrors.empty()) << errors;
    // Guards against a pass on nothing: with no templates loaded, the loop below would have no
    // buttons to check.
    ASSERT_NE(content->FindTemplate("ui/UnitSelector"), nullptr);
    std::string bad;
    for (const eng::GameObject* t : content->Templates()) bad += BadCalls(*t, std::string(content->TemplateName(*t)));
    EXPECT_TRUE(bad.empty()) << bad;
}

TEST_F(InterfaceContent, EverySceneReadsAndItsButtonsCallWhatExists) {
    const std::vector<std::string> names = content->SceneNames();
    // The loop below visits what SceneNames returns, so a scene missing from that list would go
    // unnoticed if it were not asked for by name here.
    for (const char* wanted : {"Startup", "LoadingScene", "MainMenu", "Settings", "Level1", "Sandbox"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    for (const std::string& name : names) {
        std::vector<eng::ContentError> errors;
        std::unique_ptr<eng::Scene> scene = content->LoadScene(name, errors);
        std::string shown;
        for (const eng::ContentError& e : errors) shown += e.ToString() + "\n";
        // Ends the test on failure, as the roots are read through this pointer next; the gathered
        // errors say why the scene is missing.
        ASSERT_NE(scene, nullptr) << name << "\n" << shown;
        std::string bad;
        for (const auto& root : scene->Roots()) bad += BadCalls(*root, name);
        EXPECT_TRUE(bad.empty()) << bad;
    }
}

}  // namespace
