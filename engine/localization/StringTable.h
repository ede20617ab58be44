#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ContentError.h"

namespace eng {

// The entries of one string table in one locale: content/strings/<table>/<locale>.json, a JSON
// object of entry key -> text (comments allowed).
class StringTable {
public:
    StringTable() = default;
    StringTable(std::string tableName, std::string localeCode) : name_(std::move(tableName)), locale_(std::move(localeCode)) {}

    const std::string& TableName() const { return name_; }
    const std::string& LocaleCode() const { return locale_; }

    // Null when the table has no such entry.
    const std::string* Find(std::string_view key) const;
    void Set(std::string key, std::string text) { entries_[std::move(key)] = std::move(text); }
    const std::map<std::string, std::string, std::less<>>& Entries() const { return entries_; }

    // Reads a table file. Every problem (unreadable file, bad JSON, a value that is not text) is
    // appended to `errors` with its line, and a file with any problem gives an empty table: as
    // with scenes, nothing half-read is used, and the missing entries show as their keys.
    static StringTable Load(const std::filesystem::path& file, std::string tableName, std::string localeCode,
                            std::vector<ContentError>& errors);

private:
    std::string name_;
    std::string locale_;
    std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace eng
