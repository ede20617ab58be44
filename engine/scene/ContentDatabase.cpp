#include "engine/scene/ContentDatabase.h"

#include <algorithm>

#include "engine/scene/ScriptRegistry.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

using Status = ContentLoader::TemplateStatus;

ContentLoader::TemplateLookup Result(Status status, GameObject* root = nullptr, std::string cycle = {}) {
    return {status, root, std::move(cycle)};
}

}  // namespace

ContentDatabase::ContentDatabase(const ScriptRegistry& registry, fs::path contentRoot)
    : registry_(registry), contentRoot_(std::move(contentRoot)) {}

ContentDatabase::~ContentDatabase() = default;

std::vector<ContentError> ContentDatabase::LoadTemplates() {
    fs::path dir = contentRoot_ / "templates";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return {ContentError{dir.generic_string(), 0, 0, {}, {}, {}, "the templates folder does not exist"}};
    }
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        fs::path rel = it->path().lexically_relative(dir);
        rel.replace_extension();
        entries_[rel.generic_string()].file = it->path();
    }
    for (auto& [name, entry] : entries_) Ensure(name);

    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const ContentError& a, const ContentError& b) { return a.file < b.file; });
    return std::move(errors_);
}

ContentLoader::TemplateLookup ContentDatabase::Ensure(const std::string& name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return Result(Status::Missing);
    Entry& entry = it->second;
    switch (entry.state) {
    case State::Loaded: return Result(Status::Loaded, entry.root);
    case State::Broken: return Result(Status::Broken);
    case State::InProgress: {
        std::string cycle;
        for (auto l = std::find(loading_.begin(), loading_.end(), name); l != loading_.end(); ++l) cycle += *l + " -> ";
        return Result(Status::Cycle, nullptr, cycle + name);
    }
    case State::NotStarted: break;
    }

    entry.state = State::InProgress;
    loading_.push_back(name);
    // Dependencies are loaded depth first from inside the build, as the loader meets them.
    ContentLoader loader(registry_, contentRoot_, entry.file,
                         [this](const std::string& n, ContentLoader::Use) { return Ensure(n); });
    GameObject* root = nullptr;
    if (loader.Parse()) root = loader.BuildTemplate(templates_, name.substr(name.rfind('/') + 1));
    loading_.pop_back();

    bool ok = root && !loader.HasErrors();
    std::vector<ContentError> errors = loader.TakeErrors();
    errors_.insert(errors_.end(), std::make_move_iterator(errors.begin()), std::make_move_iterator(errors.end()));
    if (!ok) {
        // Nothing half-loaded: only templates that depend on this one point into it, and they
        // fail in turn.
        if (root) templates_.DestroyImmediate(*root);
        entry.state = State::Broken;
        return Result(Status::Broken);
    }
    entry.state = State::Loaded;
    entry.root = root;
    order_.push_back(root);
    names_[root] = name;
    return Result(Status::Loaded, root);
}

ContentLoader::TemplateLookup ContentDatabase::Lookup(const std::string& name) const {
    auto it = entries_.find(name);
    if (it == entries_.end() || it->second.state == State::NotStarted) return Result(Status::Missing);
    if (it->second.state == State::Loaded) return Result(Status::Loaded, it->second.root);
    return Result(Status::Broken);
}

const GameObject* ContentDatabase::FindTemplate(std::string_view name) const {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.state == State::Loaded ? it->second.root : nullptr;
}

std::string_view ContentDatabase::TemplateName(const GameObject& root) const {
    auto it = names_.find(&root);
    return it == names_.end() ? std::string_view{} : std::string_view(it->second);
}

std::vector<std::string> ContentDatabase::SceneNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(contentRoot_ / "scenes", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") names.push_back(it->path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<Scene> ContentDatabase::LoadScene(std::string_view name, std::vector<ContentError>& errors) const {
    fs::path file = contentRoot_ / "scenes" / (std::string(name) + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        errors.push_back(ContentError{file.generic_string(), 0, 0, {}, {}, {}, "no such scene"});
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(std::string(name));
    ContentLoader loader(registry_, contentRoot_, file,
                         [this](const std::string& n, ContentLoader::Use) { return Lookup(n); });
    if (loader.Parse()) loader.BuildScene(*scene);
    if (!loader.HasErrors()) return scene;
    std::vector<ContentError> found = loader.TakeErrors();
    errors.insert(errors.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return nullptr;
}

}  // namespace eng
