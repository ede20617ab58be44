#include "engine/scene/JsonPositionIndex.h"

#include <algorithm>

namespace eng {

class JsonPositionScanner {
public:
    JsonPositionScanner(std::string_view text, JsonPositionIndex& index) : text_(text), index_(index) {}

    void Run() {
        // The parser skips a UTF-8 byte order mark; so must we, or every position shifts.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        SkipSpace();
        index_.offsets_[""] = pos_;
        Value("");
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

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

    void Value(const std::string& pointer) {
        switch (Peek()) {
        case '{': Object(pointer); break;
        case '[': Array(pointer); break;
        case '"': String(); break;
        default:
            while (!AtEnd() && std::string_view(",]} \t\r\n/").find(text_[pos_]) == std::string_view::npos) ++pos_;
        }
    }

    void Object(const std::string& pointer) {
        ++pos_;
        SkipSpace();
        if (Peek() == '}') {
            ++pos_;
            return;
        }
        while (!AtEnd()) {
            SkipSpace();
            size_t keyStart = pos_;
            std::string child = pointer + "/" + Escape(String());
            auto [it, added] = index_.offsets_.emplace(child, keyStart);
            if (!added) {
                // Later positions win: the parser keeps the last of repeated keys.
                it->second = keyStart;
                index_.duplicates_.push_back({child, index_.AtOffset(keyStart)});
            }
            SkipSpace();
            if (Peek() != ':') return;
            ++pos_;
            SkipSpace();
            Value(child);
            SkipSpace();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == '}') ++pos_;
            return;
        }
    }

    void Array(const std::string& pointer) {
        ++pos_;
        SkipSpace();
        if (Peek() == ']') {
            ++pos_;
            return;
        }
        for (size_t i = 0; !AtEnd(); ++i) {
            SkipSpace();
            std::string child = pointer + "/" + std::to_string(i);
            index_.offsets_[child] = pos_;
            Value(child);
            SkipSpace();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == ']') ++pos_;
            return;
        }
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
            v = v * 16 + unsigned(c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0');
        }
        return v;
    }

    unsigned ReadCodePoint() {
        unsigned cp = Hex4();
        if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            unsigned low = Hex4();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        return cp;
    }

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
};

JsonPositionIndex JsonPositionIndex::LinesOnly(std::string_view text) {
    JsonPositionIndex index;
    index.lineStarts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') index.lineStarts_.push_back(i + 1);
    return index;
}

JsonPositionIndex JsonPositionIndex::Build(std::string_view text) {
    JsonPositionIndex index = LinesOnly(text);
    JsonPositionScanner(text, index).Run();
    return index;
}

JsonPositionIndex::Position JsonPositionIndex::Find(std::string_view pointer) const {
    std::string p(pointer);
    while (true) {
        auto it = offsets_.find(p);
        if (it != offsets_.end()) return AtOffset(it->second);
        if (p.empty()) return {};
        p.erase(p.rfind('/'));
    }
}

JsonPositionIndex::Position JsonPositionIndex::AtOffset(size_t offset) const {
    if (lineStarts_.empty()) return {1, int(offset) + 1};
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    size_t line = size_t(it - lineStarts_.begin());  // 1-based: the count of starts at or before offset
    return {int(line), int(offset - lineStarts_[line - 1]) + 1};
}

}  // namespace eng
