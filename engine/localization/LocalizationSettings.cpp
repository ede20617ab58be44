/*
 * Loads the locales and their string tables, selects a locale and answers lookups by table, entry
 * and selected locale. InitializationOperation only creates the operation; the next Update does
 * the loading, marks it done and then selects a locale if there is none, which raises
 * SelectedLocaleChanged. GetLocalizedString builds on FindEntry and falls back to the entry key.
 * Both loading steps send their problems through Report, to the log and to errors_.
 */
#include "engine/localization/LocalizationSettings.h"

#include <algorithm>

#include "engine/core/AppPaths.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/localization/ContentJson.h"
#include "engine/localization/StringFormat.h"

namespace eng {

LocalizationSettings& LocalizationSettings::Default() {
    static LocalizationSettings instance;
    return instance;
}

LocalizationSettings::LocalizationSettings() : LocalizationSettings(Options{}) {}

LocalizationSettings::LocalizationSettings(Options options) : options_(std::move(options)) {
    folder_ = options_.stringsFolder.empty() ? AppPaths::ContentDir() / "strings" : options_.stringsFolder;
}

std::shared_ptr<eng::InitializationOperation> LocalizationSettings::InitializationOperation() {
    if (!operation_) operation_ = std::make_shared<eng::InitializationOperation>();
    return operation_;
}

void LocalizationSettings::Update() {
    // Nothing is read until the operation has been requested, and it is read once: done_ is set
    // even after a failed load, so later calls do not try again.
    if (!operation_ || operation_->done_) return;
    Load();
    operation_->failed_ = locales_.empty();
    // Set after loading but before a locale is selected: listeners called from SetSelectedLocale
    // check IsInitialized(), and LocalizedString::RefreshString would send nothing if it were
    // still false.
    operation_->done_ = true;
    if (selected_ || locales_.empty()) return;
    const std::string system = options_.systemLanguage ? options_.systemLanguage() : Application::SystemLanguage();
    auto it = std::find_if(locales_.begin(), locales_.end(), [&](const Locale& l) { return l.code == system; });
    // The whole code has to match. With "en" and "ru" listed in that order, a system language of
    // "ru" selects "ru", while "de" selects "en", the first.
    SetSelectedLocale(it != locales_.end() ? *it : locales_.front());
}

void LocalizationSettings::SetSelectedLocale(const Locale& locale) {
    // Locales compare by code alone, so one with the same code but another name does not replace
    // the selected one.
    if (selected_ && *selected_ == locale) return;
    selected_ = locale;
    // A copy: a listener may select again.
    const Locale now = *selected_;
    SelectedLocaleChanged.Invoke(now);
}

const std::string* LocalizationSettings::FindEntry(std::string_view table, std::string_view entry) const {
    // The search narrows from table to locale code to entry, and a miss at any step gives null, so
    // callers cannot tell which part was absent.
    if (!selected_) return nullptr;
    auto t = tables_.find(table);
    if (t == tables_.end()) return nullptr;
    auto l = t->second.find(selected_->code);
    return l == t->second.end() ? nullptr : l->second.Find(entry);
}

std::string LocalizationSettings::GetLocalizedString(std::string_view table, std::string_view entry,
                                                     const std::vector<std::string>& arguments) {
    if (const std::string* text = FindEntry(table, entry)) return StringFormat::Format(*text, arguments);
    if (IsInitialized() && selected_) {
        auto key = std::make_tuple(std::string(table), std::string(entry), selected_->code);
        // insert reports true only for a new key, which limits the log to one line per table,
        // entry and locale. Misses before initialisation are not recorded, so they do not silence
        // a real one later.
        if (reportedMissing_.insert(key).second)
            Log::Info("Localization: no entry '" + std::string(entry) + "' in table '" + std::string(table) +
                      "' for locale '" + selected_->code + "'");
    }
    return std::string(entry);
}

std::vector<std::string_view> LocalizationSettings::AllTexts() const {
    std::vector<std::string_view> out;
    // Locale names are included because the settings screen shows each in its own script. The
    // views own nothing: these point into locales_ and must not outlive this object.
    for (const Locale& l : locales_) out.push_back(l.name);
    for (const auto& [name, byLocale] : tables_)
        for (const auto& [code, table] : byLocale)
            for (const auto& [key, text] : table.Entries()) out.push_back(text);
    return out;
}

void LocalizationSettings::Load() {
    // The order matters: LoadTables looks for one file per entry of locales_, so an empty list
    // means that no texts are loaded.
    LoadLocales();
    LoadTables();
}

void LocalizationSettings::LoadLocales() {
    using namespace localization_detail;
    std::vector<ContentError> errors;
    JsonFile file;
    std::vector<Locale> locales;
    if (ReadJsonFile(folder_ / "locales.json", file, errors)) {
        const auto list = file.json.is_object() ? file.json.find("locales") : file.json.end();
        if (!file.json.is_object() || list == file.json.end() || !list->is_array()) {
            errors.push_back(ErrorAt(file, "", "locales", "expected {\"locales\": [{\"code\": ..., \"name\": ...}, ...]}"));
        } else {
            for (size_t i = 0; i < list->size(); ++i) {
                const auto& entry = (*list)[i];
                // Two names for the same place: for the third locale, "/locales/2" finds the line
                // and column, and "locales[2]" is the field shown in the message.
                const std::string pointer = "/locales/" + std::to_string(i);
                const std::string field = "locales[" + std::to_string(i) + "]";
                if (!entry.is_object() || !entry.contains("code") || !entry["code"].is_string() ||
                    entry["code"].get<std::string>().empty()) {
                    errors.push_back(ErrorAt(file, pointer, field, "a locale needs a \"code\" text"));
                    continue;
                }
                // The name starts out as the code, so {"code": "ja"} alone is valid and shows as
                // "ja".
                Locale locale{entry["code"].get<std::string>(), entry["code"].get<std::string>()};
                if (entry.contains("name")) {
                    if (entry["name"].is_string()) locale.name = entry["name"].get<std::string>();
                    else errors.push_back(ErrorAt(file, pointer + "/name", field + ".name", "expected text"));
                }
                // An unknown key counts as an error like the others, so a misspelt "name" keeps
                // the whole list from being used.
                for (auto it = entry.begin(); it != entry.end(); ++it)
                    if (it.key() != "code" && it.key() != "name")
                        errors.push_back(ErrorAt(file, pointer + "/" + PointerToken(it.key()), field + "." + it.key(),
                                                 "unknown key (a locale has code and name)"));
                if (std::find(locales.begin(), locales.end(), locale) != locales.end()) {
                    errors.push_back(ErrorAt(file, pointer + "/code", field + ".code",
                                             "locale '" + locale.code + "' is listed twice"));
                    continue;
                }
                locales.push_back(std::move(locale));
            }
        }
    }
    // As with any content file, a list with errors is not used.
    if (errors.empty()) locales_ = std::move(locales);
    for (const ContentError& e : errors) Report(e);
}

void LocalizationSettings::LoadTables() {
    std::error_code ec;
    std::vector<std::filesystem::path> folders;
    // Given an error code, the iterator comes out empty instead of throwing when the folder cannot
    // be opened; there are then no tables.
    for (const auto& item : std::filesystem::directory_iterator(folder_, ec))
        if (item.is_directory()) folders.push_back(item.path());
    // Directory order is unspecified; sorting keeps the order of the reported problems the same
    // from run to run.
    std::sort(folders.begin(), folders.end());
    for (const auto& tableFolder : folders) {
        const std::string name = tableFolder.filename().string();
        auto& byLocale = tables_[name];
        for (const Locale& locale : locales_) {
            std::vector<ContentError> errors;
            const std::filesystem::path file = tableFolder / (locale.code + ".json");
            // A missing file costs only this table in this locale: it is reported, and its entries
            // show as their keys.
            if (!std::filesystem::exists(file, ec)) {
                Report(ContentError{file.generic_string(), 0, 0, {}, {}, {},
                                    "missing: table '" + name + "' has no texts for locale '" + locale.code + "'"});
                continue;
            }
            // The table is stored whether or not errors were added, unlike the locale list, which
            // is dropped as a whole.
            byLocale[locale.code] = StringTable::Load(file, name, locale.code, errors);
            for (const ContentError& e : errors) Report(e);
        }
    }
}

void LocalizationSettings::Report(const ContentError& error) {
    errors_.push_back(error);
    Log::Error(error.ToString());
}

}  // namespace eng
