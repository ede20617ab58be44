#pragma once
// Parsing the game's JSON files (comments allowed) so that no text can crash the game: syntax
// errors, numbers beyond the double range and nesting deeper than MaxDepth all come back as an
// error with the byte offset it was found at, never as an exception or a deep recursion.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class JsonReader {
public:
    // Deeper files are refused: everything that walks a document recursively stays shallow.
    static constexpr int MaxDepth = 256;

    struct Error {
        size_t offset = 0;  // byte offset of the fault in the text
        std::string message;
    };

    // False with `error` set when the text is not JSON the game can use; `out` is then null.
    static bool Parse(std::string_view text, nlohmann::json& out, Error& error);
    // The offset of the first bracket that opens level MaxDepth + 1, or npos. Strings and comments
    // are skipped; the text need not be valid.
    static size_t FindTooDeep(std::string_view text);
    // A value as error messages echo it: long ones are cut (on a character boundary) and say so.
    static std::string Shown(std::string_view value, size_t limit = 80);
};

}  // namespace eng
