#pragma once
// The interface languages and their string tables.
//
//   content/strings/locales.json          {"locales": [{"code": "en", "name": "English"}, ...]}
//                                         in the order the settings step through them
//   content/strings/<table>/<code>.json   {"entry key": "text", ...} per table and locale
//
// Initialisation is asynchronous: the first request for it (InitializationOperation, or a
// localized string getting its first listener) starts it, and the next Update, which the UI layer
// calls once per frame, reads the files and completes it. It then selects a locale by itself (the
// system language when it is available, else the first locale) unless one was selected before.
// So a routine that waits for it resumes in a later frame than the one it started waiting in.
//
// Problems in the files are logged once each with file, line and field, and kept in Errors(); a
// missing entry shows as its key, with one log line per table, entry and locale.
// Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/Event.h"
#include "engine/localization/InitializationOperation.h"
#include "engine/localization/Locale.h"
#include "engine/localization/StringTable.h"
#include "engine/scene/ContentError.h"

namespace eng {

class LocalizationSettings {
public:
    struct Options {
        std::filesystem::path stringsFolder;  // empty: <content>/strings
        // The system's language code; empty: Application::SystemLanguage.
        std::function<std::string()> systemLanguage;
    };

    // The game's localization, over the game's content.
    static LocalizationSettings& Default();

    LocalizationSettings();
    explicit LocalizationSettings(Options options);
    LocalizationSettings(const LocalizationSettings&) = delete;
    LocalizationSettings& operator=(const LocalizationSettings&) = delete;

    // Starts the initialisation if it has not started; the same operation every time.
    std::shared_ptr<eng::InitializationOperation> InitializationOperation();
    bool IsInitialized() const { return operation_ && operation_->isDone(); }
    // Completes a started initialisation. Once per frame, from the UI layer (or a test).
    void Update();

    // Empty until initialised.
    const std::vector<Locale>& AvailableLocales() const { return locales_; }
    // Null while none is selected (before initialisation).
    const Locale* SelectedLocale() const { return selected_ ? &*selected_ : nullptr; }
    // Any locale may be selected, also one without tables (its texts then show their keys).
    // Selecting the locale already selected changes nothing and raises nothing.
    void SetSelectedLocale(const Locale& locale);
    // After every change of the selected locale, the first one at initialisation included.
    Event<const Locale&> SelectedLocaleChanged;

    // Raw entry text in the selected locale; null when the table, the entry or a selected locale
    // is missing (nothing is logged).
    const std::string* FindEntry(std::string_view table, std::string_view entry) const;
    // The entry's text in the selected locale with its placeholders filled; the entry key (after
    // one log line) when it is missing. Before initialisation: the key, without a log line.
    std::string GetLocalizedString(std::string_view table, std::string_view entry,
                                   const std::vector<std::string>& arguments = {});

    // Every text of every table in every locale, for the fonts' glyph sets. Empty until initialised.
    std::vector<std::string_view> AllTexts() const;
    // Problems met while reading the files.
    const std::vector<ContentError>& Errors() const { return errors_; }
    const std::filesystem::path& StringsFolder() const { return folder_; }

private:
    void Load();
    void LoadLocales();
    void LoadTables();
    void Report(const ContentError& error);

    Options options_;
    std::filesystem::path folder_;
    std::shared_ptr<eng::InitializationOperation> operation_;
    std::vector<Locale> locales_;
    std::optional<Locale> selected_;
    // table name -> locale code -> entries
    std::map<std::string, std::map<std::string, StringTable, std::less<>>, std::less<>> tables_;
    std::vector<ContentError> errors_;
    std::set<std::tuple<std::string, std::string, std::string>, std::less<>> reportedMissing_;
};

}  // namespace eng
