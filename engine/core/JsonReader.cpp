/*
 * Turns JSON text into a document without letting nlohmann's exceptions out. Parse first scans the
 * raw brackets with FindTooDeep, so nothing is built from text that nests too far, and then feeds
 * the text through Builder, which reports a fault as a byte offset and a message. Both paths fill
 * the same Error, and the caller's document is replaced only after complete success.
 */
#include "engine/core/JsonReader.h"

#include <nlohmann/json.hpp>

namespace eng {

namespace {

using json = nlohmann::json;

// The document builder, with its error turned into a position instead of an exception.
class Builder : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    Builder(json& out, JsonReader::Error& error) : json_sax_dom_parser(out, /*allow_exceptions=*/false), error_(error) {}

    // sax_parse calls this through the Builder type itself, so it takes the place of the base
    // class's handler. Returning false ends the parse.
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& ex) {
        failed = true;
        if (ex.id == 406) {
            // Number overflow: the position is just past the number.
            error_.offset = position >= lastToken.size() ? position - lastToken.size() : 0;
            error_.message = "number " + JsonReader::Shown(lastToken, 40) + " is beyond the range of a double";
        } else {
            error_.offset = position > 0 ? position - 1 : 0;
            // nlohmann's reason after its "parse error at line L, column C: " prefix.
            std::string what = ex.what();
            const size_t column = what.find("column ");
            const size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
            if (colon != std::string::npos) what = what.substr(colon + 2);
            error_.message = JsonReader::Shown(what, 200);
        }
        return false;
    }

    bool failed = false;

private:
    JsonReader::Error& error_;
};

}  // namespace

size_t JsonReader::FindTooDeep(std::string_view text) {
    int depth = 0;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '"') {
            // A backslash skips the byte after it, so an escaped quote does not end the string.
            // Unterminated text may carry i past n, which simply ends the outer loop.
            for (++i; i < n && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            const size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? n : end;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
        } else {
            if (c == '[' || c == '{') {
                if (++depth > MaxDepth) return i;
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            }
            ++i;
        }
    }
    return std::string_view::npos;
}

bool JsonReader::Parse(std::string_view text, json& out, Error& error) {
    out = nullptr;
    if (const size_t deep = FindTooDeep(text); deep != std::string_view::npos) {
        error = {deep, "nested deeper than " + std::to_string(MaxDepth) + " levels"};
        return false;
    }
    // Built in a local, so a failure halfway leaves out null.
    json parsed;
    Builder builder(parsed, error);
    const bool ok = json::sax_parse(text, &builder, json::input_format_t::json, /*strict=*/true,
                                    /*ignore_comments=*/true);
    if (!ok || builder.failed) return false;
    out = std::move(parsed);
    return true;
}

std::string JsonReader::Shown(std::string_view value, size_t limit) {
    if (value.size() <= limit) return std::string(value);
    // With limit 80 and a two-byte character at bytes 79 and 80, cut moves back to 79 and the
    // whole character is dropped.
    size_t cut = limit;
    // Do not split a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return std::string(value.substr(0, cut)) + "... (" + std::to_string(value.size()) + " bytes)";
}

}  // namespace eng
