/*
 * Reads a JSON file whole, parses it and keeps the line and column of its values, so that checks
 * made later can still name a place in the text. ReadJsonFile fills a JsonFile; callers then build
 * a pointer, passing object keys through PointerToken, and give both to ErrorAt.
 */
#include "engine/localization/ContentJson.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/JsonReader.h"

namespace eng::localization_detail {

bool ReadJsonFile(const std::filesystem::path& file, JsonFile& out, std::vector<ContentError>& errors) {
    out.shownName = file.generic_string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        // Opening a FIFO would wait for a writer forever.
        errors.push_back(ContentError{out.shownName, 0, 0, {}, {}, {}, "cannot be read: not a regular file"});
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(ContentError{out.shownName, 0, 0, {}, {}, {}, "cannot be read"});
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    JsonReader::Error error;
    if (!JsonReader::Parse(text, out.json, error)) {
        // Text that failed to parse has no values to point at, so line starts are enough here. The
        // offset is capped at the text's length to keep the position inside the text.
        const JsonPositionIndex lines = JsonPositionIndex::LinesOnly(text);
        const JsonPositionIndex::Position at = lines.AtOffset(std::min(error.offset, text.size()));
        errors.push_back(ContentError{out.shownName, at.line, at.column, {}, {}, {}, "not valid JSON: " + error.message});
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
    // One pass over the key, so the "~" of an added "~1" is not escaped again: "a/b~c" becomes
    // "a~1b~0c".
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace eng::localization_detail
