#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// Where each value of a JSON text starts, by JSON pointer ("/scripts/0/price"), so that errors
// found after parsing can name a line. An object member is located at its key, an array element
// at its first character. Built by a small scanner over text that has already parsed (comments
// allowed), so it does not validate. Its size is linear in the text's: each value keeps its
// offset and its parent, never its whole pointer, and values nested deeper than the parser
// accepts are skipped without recursion.
class JsonPositionIndex {
public:
    struct Position {
        int line = 0;
        int column = 0;
    };
    struct DuplicateKey {
        std::string pointer;
        Position position;
    };

    static JsonPositionIndex Build(std::string_view text);
    // Line starts only: for positions given as byte offsets (parse errors).
    static JsonPositionIndex LinesOnly(std::string_view text);

    // The position of `pointer`, or of its nearest ancestor that exists.
    Position Find(std::string_view pointer) const;
    Position AtOffset(size_t offset) const;
    // Members that repeat a key of their object (the parser keeps the last one).
    const std::vector<DuplicateKey>& DuplicateKeys() const { return duplicates_; }

private:
    friend class JsonPositionScanner;
    // A value is a node: node 0 is the document; children are found by (parent, pointer token).
    int Child(int parent, std::string_view token) const;

    std::vector<size_t> lineStarts_;
    std::vector<size_t> offsets_;                 // by node
    std::unordered_map<std::string, int> nodes_;  // "<parent>/<token>" -> node
    std::vector<DuplicateKey> duplicates_;
};

}  // namespace eng
