/*
 * Turns one JSON content file into objects in a Scene, collecting errors with their positions on
 * the way. Parse must succeed first; then BuildTemplate or BuildScene walks the JSON through
 * BuildNode, which creates or includes an object, fills it in and recurses into its children.
 * References to objects of the same file wait in pending_ until the whole tree stands. Most errors
 * do not stop the walk, so the caller has to check HasErrors before using what was built.
 * currentObject_ and currentScript_ follow the walk and label each error.
 */
#include "engine/scene/ContentLoader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "engine/scene/FieldCodecs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScriptRegistry.h"

namespace eng {

using nlohmann::json;

namespace {

// The keys accepted on an object. BuildNode handles include, name, scripts and children outside
// its key loop, so a new key of that kind must be listed here or it is reported as unknown.
constexpr std::string_view kObjectKeys[] = {"include", "name", "position", "rotation", "scale",
                                            "active",  "scripts", "children"};

// Appends the key as it is. The keys passed in are fixed words without '/' or '~', so they need no
// JSON Pointer escaping.
std::string Pointer(const std::string& parent, std::string_view key) { return parent + "/" + std::string(key); }

}  // namespace

ContentLoader::ContentLoader(const ScriptRegistry& registry, std::filesystem::path contentRoot,
                             std::filesystem::path file, Lookup lookup)
    : registry_(registry),
      contentRoot_(std::move(contentRoot)),
      file_(std::move(file)),
      lookup_(std::move(lookup)),
      json_(std::make_unique<json>()) {}

ContentLoader::~ContentLoader() = default;

// False means there is no JSON tree to build from. Duplicate keys are recorded as errors but still
// give true, so that the rest of the file gets checked as well.
bool ContentLoader::Parse() {
    // Only a regular file: opening a FIFO would wait for a writer forever.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_, ec)) {
        ErrorAt({}, {}, ec ? "cannot read the file: " + ec.message() : "not a regular file");
        return false;
    }
    // Binary mode keeps the bytes unchanged, so offsets into the text match the file.
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        ErrorAt({}, {}, "cannot read the file");
        return false;
    }
    std::ostringstream text;
    // For an empty file this sets failbit on text, not on in; the check below lets it pass and the
    // JSON parser is given an empty string.
    text << in.rdbuf();
    if (in.bad()) {
        ErrorAt({}, {}, "cannot read the file");
        return false;
    }
    fileText_ = text.str();
    JsonReader::Error error;
    if (!JsonReader::Parse(fileText_, *json_, error)) {
        // positions_ is built only from text that parsed, so a syntax error gets its line and
        // column from a plain line index. The offset is clamped to the end of the text.
        ErrorAt(JsonPositionIndex::LinesOnly(fileText_).AtOffset(std::min(error.offset, fileText_.size())), {},
                error.message);
        return false;
    }
    positions_ = JsonPositionIndex::Build(fileText_);
    // Duplicates have to come from the position index, since the parsed tree holds just one value
    // per key. The key shown is the last segment of the pointer.
    for (const auto& d : positions_.DuplicateKeys()) {
        std::string key = d.pointer.substr(d.pointer.rfind('/') + 1);
        ErrorAt(d.position, {}, "key '" + key + "' appears more than once in one object");
    }
    return true;
}

GameObject* ContentLoader::BuildTemplate(Scene& scene, const std::string& defaultName) {
    GameObject* root = BuildNode(*json_, "", nullptr, "", scene, defaultName);
    if (root) {
        // The root is the only starting point for object paths in a template, so a path begins
        // with the root's own name, as in "Tank/Turret".
        fileRoots_.push_back(root);
        ResolvePending();
    }
    return root;
}

void ContentLoader::BuildScene(Scene& scene) {
    if (!json_->is_object()) {
        Error({"", ""}, "a scene file holds an object with \"objects\"");
        return;
    }
    const FieldSite top{"", ""};
    for (auto it = json_->begin(); it != json_->end(); ++it) {
        FieldSite site = top.Member(it.key());
        // The name is optional, but when given it must equal the name the scene was created with.
        if (it.key() == "name") {
            if (!it->is_string()) Error(site, "expected a string, got " + std::string(it->type_name()));
            else if (it->get<std::string>() != scene.Name())
                Error(site, "the scene is named after its file: '" + scene.Name() + "'");
        } else if (it.key() != "objects") {
            Error(site, "unknown key (a scene has name and objects)");
        }
    }
    auto objects = json_->find("objects");
    // A scene without "objects" is valid and stays empty.
    if (objects == json_->end()) return;
    if (!objects->is_array()) {
        Error({"/objects", "objects"}, "expected a list of objects");
        return;
    }
    for (size_t i = 0; i < objects->size(); ++i)
        if (GameObject* o = BuildNode((*objects)[i], "/objects/" + std::to_string(i), nullptr, "", scene, "GameObject"))
            fileRoots_.push_back(o);
    // Waits for the last top-level object, so that objects can refer to each other whatever their
    // order in the file.
    ResolvePending();
}

std::vector<ContentError> ContentLoader::TakeErrors() {
    std::stable_sort(errors_.begin(), errors_.end(), [](const ContentError& a, const ContentError& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return std::move(errors_);
}

GameObject* ContentLoader::BuildNode(const json& node, const std::string& pointer, GameObject* parent,
                                     const std::string& parentPath, Scene& scene, const std::string& defaultName) {
    // The node's own name is not known yet, so an error here is reported against the parent.
    currentObject_ = parentPath;
    currentScript_.clear();
    if (!node.is_object()) {
        Error({pointer, ""}, "expected an object, got " + std::string(node.type_name()));
        return nullptr;
    }
    // The name the author will recognise, for errors met before the object exists.
    std::string shownName = defaultName;
    auto inc = node.find("include");
    // A "name" key wins, then the last part of the include, then the default: including
    // "units/usa/Rifleman" without a name shows "Rifleman".
    if (auto name = node.find("name"); name != node.end() && name->is_string()) shownName = name->get<std::string>();
    else if (inc != node.end() && inc->is_string()) shownName = inc->get<std::string>().substr(inc->get<std::string>().rfind('/') + 1);
    currentObject_ = parentPath.empty() ? shownName : parentPath + "/" + shownName;

    GameObject* object = nullptr;
    // The include has to come first: the keys read below are then applied on top of the included
    // object, and scripts and children are added to it.
    if (inc != node.end()) object = Include(*inc, Pointer(pointer, "include"), parent, scene);
    // A failed include still gets a stand-in, so that the rest of the file is checked too.
    if (!object) object = &scene.CreateObject(shownName, parent);

    if (auto name = node.find("name"); name != node.end()) {
        // A '/' is refused because ResolvePath splits paths at it, so such an object could not be
        // reached. After a bad name the object keeps the one it has.
        if (name->is_string() && !name->get_ref<const std::string&>().empty() &&
            name->get_ref<const std::string&>().find('/') == std::string::npos)
            object->name = name->get<std::string>();
        else
            Error({Pointer(pointer, "name"), "name"}, "expected a non-empty name without '/'");
    }
    // Taken from the object rather than from shownName, since an included object without a "name"
    // key may be called something else.
    std::string path = parentPath.empty() ? object->name : parentPath + "/" + object->name;
    currentObject_ = path;

    Transform& t = object->GetTransform();
    const FieldSite nodeSite{pointer, ""};
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        FieldSite site = nodeSite.Member(key);
        if (key == "position") {
            codecs::Float3().Read(*it, &t.localPosition, *this, site);
        } else if (key == "rotation") {
            codecs::Quaternion().Read(*it, &t.localRotation, *this, site);
        } else if (key == "scale") {
            codecs::Float().Read(*it, &t.localScale, *this, site);
        } else if (key == "active") {
            // Starts from the object's present state, because SetActive below runs whatever the
            // codec made of the value.
            bool active = object->ActiveSelf();
            codecs::Bool().Read(*it, &active, *this, site);
            // The keys handled outside this loop end up here as well and pass because they are in
            // kObjectKeys.
            object->SetActive(active);
        } else if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) == std::end(kObjectKeys)) {
            Error(site, "unknown key (an object has name, position, rotation, scale, active, scripts, children, "
                        "include)");
        }
    }

    if (auto scripts = node.find("scripts"); scripts != node.end()) {
        if (!scripts->is_array()) {
            Error({Pointer(pointer, "scripts"), "scripts"}, "expected a list of scripts");
        } else {
            for (size_t i = 0; i < scripts->size(); ++i) {
                BuildScript((*scripts)[i], Pointer(pointer, "scripts") + "/" + std::to_string(i), *object);
                // Without this, later errors on the object would be blamed on the script just
                // read.
                currentScript_.clear();
            }
        }
    }
    if (auto children = node.find("children"); children != node.end()) {
        if (!children->is_array()) {
            Error({Pointer(pointer, "children"), "children"}, "expected a list of objects");
        } else {
            for (size_t i = 0; i < children->size(); ++i) {
                BuildNode((*children)[i], Pointer(pointer, "children") + "/" + std::to_string(i), object, path, scene,
                          "GameObject");
                // The recursive call left the child's path in currentObject_; this object's must
                // be back before anything else is reported.
                currentObject_ = path;
                currentScript_.clear();
            }
        }
    }
    return object;
}

GameObject* ContentLoader::Include(const json& name, const std::string& pointer, GameObject* parent, Scene& scene) {
    FieldSite site{pointer, "include"};
    if (!name.is_string()) {
        Error(site, "expected a template name, got " + std::string(name.type_name()));
        return nullptr;
    }
    const std::string& templateName = name.get_ref<const std::string&>();
    // The lookup may load the named template at this point, in a loader of its own. That loader
    // resolves the template's object paths against its own file, so they never enter this pending_
    // list.
    TemplateLookup found = lookup_(templateName, Use::Include);
    if (found.status != TemplateStatus::Loaded) {
        Error(site, TemplateProblem(templateName, found, Use::Include));
        return nullptr;
    }
    return &scene.Instantiate(*found.root, parent);
}

void ContentLoader::BuildScript(const json& entry, const std::string& pointer, GameObject& object) {
    FieldSite site{pointer, ""};
    if (!entry.is_object()) {
        Error(site, "expected a script object with \"type\", got " + std::string(entry.type_name()));
        return;
    }
    auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) {
        // A missing type is reported at the script entry, a type that is not a string at its
        // value.
        Error(type == entry.end() ? site : site.Member("type"), "a script needs \"type\": the script type name");
        return;
    }
    const std::string& typeName = type->get_ref<const std::string&>();
    const ScriptTypeInfo* info = registry_.Find(typeName);
    if (!info) {
        Error(site.Member("type"), "unknown script type '" + JsonReader::Shown(typeName) + "'");
        return;
    }
    // Set only once the type is known, so earlier errors name just the object.
    currentScript_ = typeName;
    if (info->IsAbstract()) {
        Error(site.Member("type"), "script type '" + typeName + "' is abstract");
        return;
    }
    // The script is attached before its fields are read and stays attached if they have errors;
    // the recorded errors are what makes the load fail.
    Script& script = object.AddScript(info->Create(), *info);
    if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
        bool value = true;
        codecs::Bool().Read(*enabled, &value, *this, site.Member("enabled"));
        script.SetEnabled(value);
    }
    // The last argument names the keys of the entry that are dealt with here and are not fields of
    // the script.
    info->ReadFields(entry, static_cast<void*>(&script), *this, site, {"type", "enabled"});
}

void ContentLoader::ResolvePending() {
    // Resolution may not add to the list (object targets are already built), but keep indices.
    for (size_t i = 0; i < pending_.size(); ++i) {
        Pending& p = pending_[i];
        // Restores the labels saved with the request, so an error names the object and script
        // holding the reference, not the last ones built.
        currentObject_ = p.object;
        currentScript_ = p.script;
        if (GameObject* target = ResolvePath(p.site, p.request.object))
            Assign(p.site, p.request, *target, "object '" + p.request.object + "'");
    }
    pending_.clear();
}

// Walks the path one segment at a time, matching names among siblings. For "Tank/Turret" it looks
// for "Tank" among the file's roots, sets start to 5, then looks for "Turret" among that object's
// children.
GameObject* ContentLoader::ResolvePath(const FieldSite& site, const std::string& path) {
    std::vector<GameObject*> candidates = fileRoots_;
    GameObject* found = nullptr;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        found = nullptr;
        // The search goes on after a match to catch a second sibling of the same name. Equal names
        // are an error only where a path runs through them.
        for (GameObject* c : candidates) {
            if (c->name != segment) continue;
            if (found) {
                Error(site, "object path '" + path + "' is ambiguous: two objects named '" + segment + "' side by side");
                return nullptr;
            }
            found = c;
        }
        if (!found) {
            Error(site, "no object '" + JsonReader::Shown(path) + "' in this file");
            return nullptr;
        }
        if (slash == std::string::npos) return found;
        // found points to the object itself, not into this list, so clearing is harmless to it.
        candidates.clear();
        for (const auto& child : found->Children()) candidates.push_back(child.get());
        start = slash + 1;
    }
}

void ContentLoader::Assign(const FieldSite& site, ReferenceRequest& request, GameObject& target,
                           const std::string& targetText) {
    // Without a script type the request is for the object itself, so there is no script to pass.
    if (!request.scriptType) {
        request.assign(target, nullptr);
        return;
    }
    const ScriptTypeInfo* filter = nullptr;
    if (!request.script.empty()) {
        filter = registry_.Find(request.script);
        if (!filter) {
            Error(site, "unknown script type '" + JsonReader::Shown(request.script) + "'");
            return;
        }
    }
    // The first script that assign accepts wins, in the order the target holds them; a false
    // result moves on to the next. A script name in the request narrows the choice beforehand.
    for (const auto& s : target.Scripts()) {
        if (filter && !filter->IsInstance(*s)) continue;
        if (request.assign(target, s.get())) return;
    }
    std::string wanted = ScriptTypeName(*request.scriptType);
    std::string message = targetText + " has no script of type '" + (filter ? request.script : wanted) + "'";
    // Names both conditions when they differ: asking for 'BoxCollider' where a 'SphereCollider' is
    // needed gives "has no script of type 'BoxCollider' that is a 'SphereCollider'".
    if (filter && request.script != wanted) message += " that is a '" + wanted + "'";
    Error(site, message);
}

std::string ContentLoader::TemplateProblem(const std::string& name, const TemplateLookup& found, Use use) const {
    switch (found.status) {
    case TemplateStatus::Missing: return "no template '" + JsonReader::Shown(name) + "'";
    case TemplateStatus::Broken: return "template '" + name + "' has errors";
    case TemplateStatus::Cycle:
        return use == Use::Include ? "template includes itself: " + found.cycle
                                   : "templates refer to each other in a cycle: " + found.cycle;
    case TemplateStatus::Loaded: break;
    }
    return {};
}

std::string ContentLoader::ScriptTypeName(const std::type_info& type) const {
    std::string_view name = registry_.NameOf(std::type_index(type));
    // A type without a registered name falls back to the implementation's own type name, which may
    // be hard to read.
    return name.empty() ? std::string(type.name()) : std::string(name);
}

void ContentLoader::Error(const FieldSite& site, std::string message) {
    ErrorAt(positions_.Find(site.pointer), site.field, std::move(message));
}

// The object and script come from the current labels, so callers must have them set before
// reporting.
void ContentLoader::ErrorAt(JsonPositionIndex::Position position, std::string field, std::string message) {
    // Names, keys and values from the file are echoed; a huge one must not make a huge report.
    errors_.push_back(ContentError{file_.generic_string(), position.line, position.column,
                                   JsonReader::Shown(currentObject_, 200), JsonReader::Shown(currentScript_, 120),
                                   JsonReader::Shown(field, 200), JsonReader::Shown(message, 600)});
}

const EnumInfo* ContentLoader::FindEnum(std::type_index type) const { return registry_.Enums().Find(type); }

void ContentLoader::Reference(const FieldSite& site, ReferenceRequest request) {
    // An empty template path means an object of this file. Otherwise the target is the template's
    // root, and any object path in the request is not used.
    if (request.templatePath.empty()) {
        // Objects of this file may come later in it: resolved once the whole file is built.
        pending_.push_back({site, std::move(request), currentObject_, currentScript_});
        return;
    }
    TemplateLookup found = lookup_(request.templatePath, Use::Reference);
    if (found.status != TemplateStatus::Loaded) {
        Error(site, TemplateProblem(request.templatePath, found, Use::Reference));
        return;
    }
    Assign(site, request, *found.root, "template '" + request.templatePath + "'");
}

bool ContentLoader::AssetExists(const std::string& path) const {
    std::error_code ec;
    // The path is relative to the content root. A folder does not count, and a failed check gives
    // false rather than an exception.
    return std::filesystem::is_regular_file(contentRoot_ / path, ec);
}

}  // namespace eng
