/*
 * Looks up texts by key and loads a table from JSON on an all-or-nothing basis, collecting all the
 * duplicate keys and non-text values it meets before giving up on the file.
 */
#include "engine/localization/StringTable.h"

#include "engine/localization/ContentJson.h"

namespace eng {

// The pointer leads into the map itself, so it must not outlive the table or the entry.
const std::string* StringTable::Find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

StringTable StringTable::Load(const std::filesystem::path& file, std::string tableName, std::string localeCode,
                              std::vector<ContentError>& errors) {
    using namespace localization_detail;
    StringTable table(std::move(tableName), std::move(localeCode));
    JsonFile json;
    if (!ReadJsonFile(file, json, errors)) return table;
    if (!json.json.is_object()) {
        errors.push_back(ErrorAt(json, "", {}, "a string table is an object of entry key -> text"));
        return table;
    }
    // The caller's list may already hold problems from elsewhere; only growth past this count
    // rejects this table.
    const size_t before = errors.size();
    for (const auto& duplicate : json.positions.DuplicateKeys())
        errors.push_back(ContentError{json.shownName, duplicate.position.line, duplicate.position.column, {}, {},
                                      duplicate.pointer.substr(duplicate.pointer.rfind('/') + 1),
                                      "entry given more than once"});
    // Entries gather in a second table, so the first stays empty, with its name and locale set,
    // for the failure return.
    StringTable read(table.name_, table.locale_);
    for (auto it = json.json.begin(); it != json.json.end(); ++it) {
        if (!it->is_string()) {
            errors.push_back(ErrorAt(json, "/" + PointerToken(it.key()), it.key(),
                                     std::string("expected text, got ") + it->type_name()));
            continue;
        }
        read.entries_[it.key()] = it->get<std::string>();
    }
    if (errors.size() != before) return table;
    return read;
}

}  // namespace eng
