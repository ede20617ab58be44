#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/ContentError.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/JsonPositionIndex.h"

namespace eng {

class GameObject;
class Scene;
class ScriptRegistry;

// Builds the object trees of one content file (a template or a scene) and collects its errors.
// Templates it includes or references come from a lookup, which the database answers (loading
// them first when needed). A file with errors must not be used: the caller discards what was built.
class ContentLoader final : private FieldReader {
public:
    enum class TemplateStatus { Loaded, Missing, Broken, Cycle };
    enum class Use { Include, Reference };
    struct TemplateLookup {
        TemplateStatus status = TemplateStatus::Missing;
        GameObject* root = nullptr;
        std::string cycle;  // "units/A -> units/B -> units/A" for Cycle
    };
    using Lookup = std::function<TemplateLookup(const std::string& name, Use use)>;

    ContentLoader(const ScriptRegistry& registry, std::filesystem::path contentRoot, std::filesystem::path file,
                  Lookup lookup);
    ~ContentLoader() override;

    // Reads and parses the file; false (with an error) when it cannot be read or is not JSON.
    bool Parse();
    // The file's one object tree, as a new root of `scene`; the root is named `defaultName`
    // unless the file names it.
    GameObject* BuildTemplate(Scene& scene, const std::string& defaultName);
    // The objects of a scene file, as roots of `scene`.
    void BuildScene(Scene& scene);

    bool HasErrors() const { return !errors_.empty(); }
    // The file's errors, in line order.
    std::vector<ContentError> TakeErrors();

private:
    struct Pending {
        FieldSite site;
        ReferenceRequest request;
        std::string object;
        std::string script;
    };

    GameObject* BuildNode(const nlohmann::json& node, const std::string& pointer, GameObject* parent,
                          const std::string& parentPath, Scene& scene, const std::string& defaultName);
    void BuildScript(const nlohmann::json& entry, const std::string& pointer, GameObject& object);
    GameObject* Include(const nlohmann::json& name, const std::string& pointer, GameObject* parent, Scene& scene);
    void ResolvePending();
    GameObject* ResolvePath(const FieldSite& site, const std::string& path);
    void Assign(const FieldSite& site, ReferenceRequest& request, GameObject& target, const std::string& targetText);
    std::string TemplateProblem(const std::string& name, const TemplateLookup& found, Use use) const;
    std::string ScriptTypeName(const std::type_info& type) const;

    // FieldReader
    void Error(const FieldSite& site, std::string message) override;
    const EnumInfo* FindEnum(std::type_index type) const override;
    void Reference(const FieldSite& site, ReferenceRequest request) override;
    bool AssetExists(const std::string& path) const override;

    void ErrorAt(JsonPositionIndex::Position position, std::string field, std::string message);

    const ScriptRegistry& registry_;
    std::filesystem::path contentRoot_;
    std::filesystem::path file_;
    std::string fileText_;
    Lookup lookup_;
    std::unique_ptr<nlohmann::json> json_;
    JsonPositionIndex positions_;
    std::vector<GameObject*> fileRoots_;
    std::vector<Pending> pending_;
    std::string currentObject_;
    std::string currentScript_;
    std::vector<ContentError> errors_;
};

}  // namespace eng
