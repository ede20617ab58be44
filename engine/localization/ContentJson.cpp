#include "engine/localization/ContentJson.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace eng::localization_detail {

bool ReadJsonFile(const std::filesystem::path& file, JsonFile& out, std::vector<ContentError>& errors) {
    out.shownName = file.generic_string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(ContentError{out.shownName, 0, 0, {}, {}, {}, "cannot be read"});
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    try {
        out.json = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        const JsonPositionIndex lines = JsonPositionIndex::LinesOnly(text);
        const size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        const JsonPositionIndex::Position at = lines.AtOffset(std::min(offset, text.size()));
        // nlohmann's text after its "parse error at line L, column C: " prefix.
        std::string message = e.what();
        const size_t column = message.find("column ");
        const size_t colon = column == std::string::npos ? std::string::npos : message.find(": ", column);
        if (colon != std::string::npos) message = message.substr(colon + 2);
        errors.push_back(ContentError{out.shownName, at.line, at.column, {}, {}, {}, "not valid JSON: " + message});
        return false;
    }
    out.positions = JsonPositionIndex::Build(text);
    return true;
}

ContentError ErrorAt(const JsonFile& file, const std::string& pointer, std::string field, std::string message) {
    const JsonPositionIndex::Position at = file.positions.Find(pointer);
    return ContentError{file.shownName, at.line, at.column, {}, {}, std::move(field), std::move(message)};
}

std::string PointerToken(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace eng::localization_detail
