/*
 * Records where each value of a JSON text starts, so that a JSON pointer can be turned into a line
 * and column. Build first collects the line starts, then a recursive scanner walks the text and
 * gives each value a node number, which indexes offsets_. The nodes_ map leads from a parent's
 * number and a token to the child's number, and Find follows it token by token. Repeated object
 * keys are listed on the way with their positions. The scanner moves one shared cursor, pos_, and
 * each method leaves it just past what it consumed.
 */
#include "engine/scene/JsonPositionIndex.h"

#include <algorithm>

#include "engine/core/JsonReader.h"

namespace eng {

class JsonPositionScanner {
public:
    JsonPositionScanner(std::string_view text, JsonPositionIndex& index) : text_(text), index_(index) {}

    void Run() {
        // The parser skips a UTF-8 byte order mark; so must we, or every position shifts.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        SkipSpace();
        // Node 0 is the root value; its offset is the first one stored, so later node numbers
        // match their index in offsets_.
        index_.offsets_.assign(1, pos_);
        Value(0, 0);
    }

private:
    // Uses >= because skipping an unclosed string can leave pos_ beyond the end of the text.
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

    // A line comment is skipped up to its newline, which the next turn consumes as space. An
    // unclosed block comment runs to the end of the text.
    void SkipSpace() {
        while (!AtEnd()) {
            char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                size_t end = text_.find('\n', pos_);
                pos_ = end == std::string_view::npos ? text_.size() : end;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
                size_t end = text_.find("*/", pos_ + 2);
                pos_ = end == std::string_view::npos ? text_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // depth counts the containers around the value. At MaxDepth a container is skipped without
    // recursion, which bounds the stack; it keeps its own node, so pointers into it resolve to its
    // start.
    void Value(int node, int depth) {
        switch (Peek()) {
        case '{':
            if (depth >= JsonReader::MaxDepth) SkipNested();
            else Object(node, depth + 1);
            break;
        case '[':
            if (depth >= JsonReader::MaxDepth) SkipNested();
            else Array(node, depth + 1);
            break;
        case '"': SkipString(); break;
        // Numbers and literals run up to a delimiter. The slash is one of them so that a comment
        // directly after a number is not swallowed.
        default:
            while (!AtEnd() && std::string_view(",]} \t\r\n/").find(text_[pos_]) == std::string_view::npos) ++pos_;
        }
    }

    // Adds the child `token` of `parent` at `offset`; `added` is false for a repeated key.
    int AddChild(int parent, const std::string& token, size_t offset, bool& added) {
        const int node = int(index_.offsets_.size());
        // In {"a":{"b":1}} the root is 0, a becomes node 1 under "0/a", and b becomes node 2 under
        // "1/b". A second "a" in the root would redirect "0/a" to a new number.
        auto [it, inserted] = index_.nodes_.emplace(std::to_string(parent) + "/" + token, node);
        added = inserted;
        // A repeated key starts a fresh node, so that its members are not taken for repeats too.
        it->second = node;
        index_.offsets_.push_back(offset);
        return node;
    }

    // The pointer of the value being scanned, kept as one string that grows and shrinks.
    void Push(const std::string& token) {
        // Saves the old length so that Pop can cut the token off without searching for a slash.
        // Each Push needs one Pop.
        pathLengths_.push_back(path_.size());
        path_ += '/';
        path_ += token;
    }
    void Pop() {
        path_.resize(pathLengths_.back());
        pathLengths_.pop_back();
    }

    // Past a value too deep to index, brackets counted without recursion.
    void SkipNested() {
        // Starts at 0 with pos_ on the opening bracket, so that bracket makes it 1 and its partner
        // brings it back to 0. Strings and comments are skipped whole, so brackets inside them do
        // not count.
        int depth = 0;
        while (!AtEnd()) {
            char c = text_[pos_];
            if (c == '"') {
                SkipString();
                continue;
            }
            // Checks for a real comment opener: SkipSpace would not move past a lone slash, and
            // the loop would never end.
            if (c == '/' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '/' || text_[pos_ + 1] == '*')) {
                SkipSpace();
                continue;
            }
            ++pos_;
            if (c == '[' || c == '{') ++depth;
            else if ((c == ']' || c == '}') && --depth == 0) return;
        }
    }

    void Object(int node, int depth) {
        ++pos_;
        SkipSpace();
        if (Peek() == '}') {
            ++pos_;
            return;
        }
        while (!AtEnd()) {
            SkipSpace();
            // A member's position is that of its key, while an array element's is that of its
            // value.
            size_t keyStart = pos_;
            std::string token = Escape(String());
            bool added = false;
            // Later positions win: the parser keeps the last of repeated keys.
            int child = AddChild(node, token, keyStart, added);
            Push(token);
            if (!added) index_.duplicates_.push_back({path_, index_.AtOffset(keyStart)});
            SkipSpace();
            if (Peek() != ':') {
                // Keeps path_ balanced for the enclosing containers when the colon is absent.
                Pop();
                return;
            }
            ++pos_;
            SkipSpace();
            Value(child, depth);
            Pop();
            SkipSpace();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == '}') ++pos_;
            return;
        }
    }

    void Array(int node, int depth) {
        ++pos_;
        SkipSpace();
        if (Peek() == ']') {
            ++pos_;
            return;
        }
        for (size_t i = 0; !AtEnd(); ++i) {
            SkipSpace();
            std::string token = std::to_string(i);
            bool added = false;
            // Indices do not repeat under one parent, so added is not looked at.
            int child = AddChild(node, token, pos_, added);
            Push(token);
            Value(child, depth);
            Pop();
            SkipSpace();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == ']') ++pos_;
            return;
        }
    }

    // A backslash moves the cursor one extra character, so an escaped quote does not end the
    // string.
    void SkipString() {
        if (Peek() != '"') return;
        for (++pos_; !AtEnd() && text_[pos_] != '"'; ++pos_)
            if (text_[pos_] == '\\') ++pos_;
        ++pos_;
    }

    // Reads a string literal at pos_ and returns its decoded text.
    std::string String() {
        std::string out;
        if (Peek() != '"') return out;
        ++pos_;
        while (!AtEnd() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c != '\\' || AtEnd()) {
                out += c;
                continue;
            }
            char e = text_[pos_++];
            switch (e) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': AppendUtf8(out, ReadCodePoint()); break;
            // Covers the escaped quote, backslash and slash, which stand for themselves.
            default: out += e;
            }
        }
        ++pos_;
        return out;
    }

    unsigned Hex4() {
        unsigned v = 0;
        for (int i = 0; i < 4 && !AtEnd(); ++i) {
            char c = text_[pos_++];
            // Lowercase is tested first because its ASCII codes lie above the uppercase ones.
            // "00e9" gives 14 * 16 + 9 = 233.
            v = v * 16 + unsigned(c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0');
        }
        return v;
    }

    unsigned ReadCodePoint() {
        unsigned cp = Hex4();
        // Characters above U+FFFF are written as two escapes. D83D followed by DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            unsigned low = Hex4();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        return cp;
    }

    // The lead byte tells the length and each following byte carries 6 bits: 0xE9 becomes C3 A9.
    static void AppendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // Applies the JSON Pointer escapes, so the key a/b is stored as a~1b. Find can then compare
    // the tokens of a pointer as they are, without decoding them.
    static std::string Escape(const std::string& token) {
        std::string out;
        for (char c : token) {
            if (c == '~') out += "~0";
            else if (c == '/') out += "~1";
            else out += c;
        }
        return out;
    }

    std::string_view text_;
    JsonPositionIndex& index_;
    size_t pos_ = 0;
    std::string path_;
    std::vector<size_t> pathLengths_;
};

// Leaves offsets_ empty, so Find on the result returns a default Position while AtOffset works in
// full.
JsonPositionIndex JsonPositionIndex::LinesOnly(std::string_view text) {
    JsonPositionIndex index;
    index.lineStarts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') index.lineStarts_.push_back(i + 1);
    return index;
}

JsonPositionIndex JsonPositionIndex::Build(std::string_view text) {
    // The line starts must exist before the scan, which calls AtOffset for repeated keys.
    JsonPositionIndex index = LinesOnly(text);
    JsonPositionScanner(text, index).Run();
    return index;
}

int JsonPositionIndex::Child(int parent, std::string_view token) const {
    auto it = nodes_.find(std::to_string(parent) + "/" + std::string(token));
    return it == nodes_.end() ? -1 : it->second;
}

JsonPositionIndex::Position JsonPositionIndex::Find(std::string_view pointer) const {
    if (offsets_.empty()) return {};
    int node = 0;
    // Walk down the tokens; the deepest one that exists gives the position.
    size_t start = pointer.empty() ? std::string_view::npos : 1;
    // The <= lets a trailing slash yield an empty token, which is a valid key. For "/a/5", where a
    // is an array of two, the walk stops at a and returns its position.
    while (start != std::string_view::npos && start <= pointer.size()) {
        size_t slash = pointer.find('/', start);
        std::string_view token = pointer.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        int child = Child(node, token);
        if (child < 0) break;
        node = child;
        start = slash == std::string_view::npos ? slash : slash + 1;
    }
    return AtOffset(offsets_[size_t(node)]);
}

JsonPositionIndex::Position JsonPositionIndex::AtOffset(size_t offset) const {
    if (lineStarts_.empty()) return {1, int(offset) + 1};
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    size_t line = size_t(it - lineStarts_.begin());  // 1-based: the count of starts at or before offset
    return {int(line), int(offset - lineStarts_[line - 1]) + 1};
}

}  // namespace eng
