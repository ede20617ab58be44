#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/ContentError.h"
#include "engine/scene/ContentLoader.h"
#include "engine/scene/Scene.h"

namespace eng {

class ScriptRegistry;

// The game's content: every template of content/templates/ loaded once into read-only object
// trees kept for the program's life (the catalogue reads their fields; baking turns them into
// template entities), and the scenes of content/scenes/, built on request.
class ContentDatabase {
public:
    // The registry must outlive the database.
    ContentDatabase(const ScriptRegistry& registry, std::filesystem::path contentRoot);
    ~ContentDatabase();
    ContentDatabase(const ContentDatabase&) = delete;
    ContentDatabase& operator=(const ContentDatabase&) = delete;

    // Loads every content/templates/**.json (call once). A template with errors is left out, and
    // so is every template that includes or references it; the errors are returned, by file.
    std::vector<ContentError> LoadTemplates();

    // By content name: the path under content/templates/ without ".json" ("units/usa/Rifleman").
    const GameObject* FindTemplate(std::string_view name) const;
    // The content name of a loaded template's root; empty for any other object.
    std::string_view TemplateName(const GameObject& root) const;
    // Every loaded template, each after all the templates it includes or references.
    const std::vector<const GameObject*>& Templates() const { return order_; }

    // Names of content/scenes/*.json, sorted.
    std::vector<std::string> SceneNames() const;
    // A new scene built from content/scenes/<name>.json; null, with errors appended, when the
    // file has any error. Its references to templates point into this database, which must
    // outlive it.
    std::unique_ptr<Scene> LoadScene(std::string_view name, std::vector<ContentError>& errors) const;

    const std::filesystem::path& ContentRoot() const { return contentRoot_; }
    const ScriptRegistry& Registry() const { return registry_; }

private:
    enum class State { NotStarted, InProgress, Loaded, Broken };
    struct Entry {
        std::filesystem::path file;
        State state = State::NotStarted;
        GameObject* root = nullptr;
    };

    ContentLoader::TemplateLookup Ensure(const std::string& name);
    ContentLoader::TemplateLookup Lookup(const std::string& name) const;

    const ScriptRegistry& registry_;
    std::filesystem::path contentRoot_;
    Scene templates_{"Templates"};
    std::map<std::string, Entry, std::less<>> entries_;
    std::vector<std::string> loading_;  // templates being built, outermost first
    std::vector<const GameObject*> order_;
    std::unordered_map<const GameObject*, std::string> names_;
    std::vector<ContentError> errors_;
};

}  // namespace eng
