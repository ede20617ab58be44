/*
 * Finds the template and scene files under the content root and drives a ContentLoader for each
 * one it opens. LoadTemplates first registers the template files by name, then runs Ensure on
 * each; Ensure builds a template inside the shared templates_ scene and is called back by the
 * loader for whatever that template includes or references. Each entry's state records how far it
 * got, so a file is built at most once and a cycle is noticed. LoadScene works on the finished
 * templates through Lookup, which starts no loading, so LoadTemplates has to run first.
 */
#include "engine/scene/ContentDatabase.h"

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/scene/ScriptRegistry.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

using Status = ContentLoader::TemplateStatus;

ContentLoader::TemplateLookup Result(Status status, GameObject* root = nullptr, std::string cycle = {}) {
    return {status, root, std::move(cycle)};
}

// The .json files under `dir` (below it too when `recurse`), in no fixed order. An entry that
// cannot be examined (a symlink loop, a folder without permission) or a .json that is not a
// regular file is reported through `problem` and skipped; the walk goes on with the rest.
void FindJsonFiles(const fs::path& dir, bool recurse, std::vector<fs::path>& out,
                   const std::function<void(const fs::path&, const std::string&)>& problem) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        problem(dir, "cannot read the folder: " + ec.message());
        return;
    }
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            problem(dir, "cannot read the folder: " + ec.message());
            return;
        }
        const fs::path path = it->path();
        const bool json = path.extension() == ".json";
        std::error_code statusError;
        // status follows links, so a link to a regular .json file is taken like the file itself,
        // while a link to a folder needs the separate is_symlink test below.
        const fs::file_status status = it->status(statusError);
        if (statusError) {
            // An unreadable entry with another extension is passed over silently, since it could
            // not be told whether it matters as content.
            if (json) problem(path, "cannot read it: " + statusError.message());
            continue;
        }
        if (fs::is_directory(status)) {
            // Like the standard recursive walk: folder links are not followed, so no loop.
            if (recurse && !it->is_symlink(statusError)) FindJsonFiles(path, true, out, problem);
        } else if (json) {
            if (fs::is_regular_file(status)) out.push_back(path);
            else problem(path, "not a regular file");
        }
    }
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
    std::vector<fs::path> files;
    FindJsonFiles(dir, true, files, [this](const fs::path& path, const std::string& what) {
        errors_.push_back(ContentError{path.generic_string(), 0, 0, {}, {}, {}, what});
    });
    // All names must be registered before the first Ensure, which reports a name without an entry
    // as Missing. For templates/units/usa/Rifleman.json the relative path without its extension
    // gives the key "units/usa/Rifleman".
    for (const fs::path& file : files) {
        fs::path rel = file.lexically_relative(dir);
        rel.replace_extension();
        entries_[rel.generic_string()].file = file;
    }
    // Ensure may already have loaded a later entry as a dependency; its turn here then returns at
    // once. Ensure adds no entries, so the iteration stays valid.
    for (auto& [name, entry] : entries_) Ensure(name);

    // The stable sort keeps the errors of one file in the line order that TakeErrors gave them.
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
        // The chain starts where the name was first entered, leaving out what led there: with A, B
        // and C loading and C asking for B, the text is "B -> C -> B".
        for (auto l = std::find(loading_.begin(), loading_.end(), name); l != loading_.end(); ++l) cycle += *l + " -> ";
        return Result(Status::Cycle, nullptr, cycle + name);
    }
    case State::NotStarted: break;
    }

    // Both marks must be set before the build starts, because the build can come back to this same
    // name through the lookup below.
    entry.state = State::InProgress;
    loading_.push_back(name);
    // Dependencies are loaded depth first from inside the build, as the loader meets them.
    ContentLoader loader(registry_, contentRoot_, entry.file,
                         [this](const std::string& n, ContentLoader::Use) { return Ensure(n); });
    GameObject* root = nullptr;
    // The default name is the last part of the content name. Without a slash, rfind gives npos,
    // and npos + 1 wraps to 0, which keeps the whole name.
    if (loader.Parse()) root = loader.BuildTemplate(templates_, name.substr(name.rfind('/') + 1));
    loading_.pop_back();

    // A root alone proves nothing: the loader goes on building after an error to find more of
    // them.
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
    // Dependencies have finished their own Ensure by now, so they stand earlier in order_ than the
    // template that needs them.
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
    // The returned view points into names_, so it must not outlive the database.
    auto it = names_.find(&root);
    return it == names_.end() ? std::string_view{} : std::string_view(it->second);
}

std::vector<std::string> ContentDatabase::SceneNames() const {
    std::vector<std::string> names;
    std::vector<fs::path> files;
    // A broken entry beside the scenes is no reason to refuse the others.
    FindJsonFiles(contentRoot_ / "scenes", false, files, [](const fs::path& path, const std::string& what) {
        Log::Error(path.generic_string() + ": " + what + "; skipped");
    });
    for (const fs::path& file : files) names.push_back(file.stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<Scene> ContentDatabase::LoadScene(std::string_view name, std::vector<ContentError>& errors) const {
    fs::path file = contentRoot_ / "scenes" / (std::string(name) + ".json");
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::is_regular_file(status)) {
        // Tells apart a status call that failed for a reason other than absence, something present
        // that is no regular file (such as a folder), and a file that does not exist.
        std::string what = ec && ec != std::errc::no_such_file_or_directory ? "cannot read it: " + ec.message()
                           : fs::exists(status)                               ? "not a regular file"
                                                                             : "no such scene";
        errors.push_back(ContentError{file.generic_string(), 0, 0, {}, {}, {}, what});
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(std::string(name));
    ContentLoader loader(registry_, contentRoot_, file,
                         [this](const std::string& n, ContentLoader::Use) { return Lookup(n); });
    // Parse can succeed and still have recorded errors, such as duplicate keys, so HasErrors
    // decides. A partly built scene is destroyed on the way out.
    if (loader.Parse()) loader.BuildScene(*scene);
    if (!loader.HasErrors()) return scene;
    std::vector<ContentError> found = loader.TakeErrors();
    errors.insert(errors.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return nullptr;
}

}  // namespace eng
