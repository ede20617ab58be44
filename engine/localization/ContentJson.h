#pragma once
// Reading the localization's content files: strict JSON with comments, errors with line and column.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/ContentError.h"
#include "engine/scene/JsonPositionIndex.h"

namespace eng::localization_detail {

struct JsonFile {
    std::string shownName;  // the path as errors show it
    nlohmann::json json;
    JsonPositionIndex positions;
};

// False, with one error appended, when the file cannot be read or is not JSON.
bool ReadJsonFile(const std::filesystem::path& file, JsonFile& out, std::vector<ContentError>& errors);

// An error at the value under `pointer` (a JSON pointer) of the file.
ContentError ErrorAt(const JsonFile& file, const std::string& pointer, std::string field, std::string message);

// A JSON pointer token for an object key ("~" and "/" escaped).
std::string PointerToken(const std::string& key);

}  // namespace eng::localization_detail
