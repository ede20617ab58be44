// The game's own string content: the locale list the settings rely on, and every table complete
// in every locale.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/localization/LocalizationSettings.h"

namespace eng {
namespace {

// The codes are compared as one ordered vector, so a locale added, dropped or moved fails here
// just as a wrong code does.
TEST(GameStrings, SevenLocalesInTheOrderTheFirstRunMapsSystemLanguagesTo) {
    LocalizationSettings l(LocalizationSettings::Options{std::filesystem::path(BATTLE_CONTENT_DIR) / "strings",
                                                         [] { return std::string("en"); }});
    // Asking only queues the work; the Update after it reads the files. Without both calls the
    // locale list would still be empty.
    l.InitializationOperation();
    l.Update();
    std::vector<std::string> codes;
    for (const Locale& locale : l.AvailableLocales()) codes.push_back(locale.code);
    // Index 0 the default language, then Russian, French, German, Japanese, Korean, Spanish.
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "ru", "fr", "de", "ja", "ko", "es"}));
    // Joined into one text so that a failure prints each content error and not just that there
    // were some.
    std::string problems;
    for (const ContentError& e : l.Errors()) problems += e.ToString() + "\n";
    EXPECT_TRUE(l.Errors().empty()) << problems;
}

TEST(GameStrings, EveryTableHasTheSameEntriesInEveryLocale) {
    const std::filesystem::path folder = std::filesystem::path(BATTLE_CONTENT_DIR) / "strings";
    LocalizationSettings l(LocalizationSettings::Options{folder, [] { return std::string("en"); }});
    l.InitializationOperation();
    l.Update();
    // With no locales the inner loop would run zero times and the test would pass without opening
    // a table.
    ASSERT_FALSE(l.AvailableLocales().empty());
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        // Plain files beside the table folders, such as the locale list, are skipped; a folder's
        // name is its table's name.
        if (!item.is_directory()) continue;
        const std::string table = item.path().filename().string();
        std::set<std::string> reference;
        for (size_t i = 0; i < l.AvailableLocales().size(); ++i) {
            std::vector<ContentError> errors;
            const Locale& locale = l.AvailableLocales()[i];
            // Loaded directly instead of through l, so errors and keys belong to exactly one table
            // and locale.
            StringTable t = StringTable::Load(item.path() / (locale.code + ".json"), table, locale.code, errors);
            EXPECT_TRUE(errors.empty()) << table << "/" << locale.code;
            std::set<std::string> keys;
            for (const auto& [key, text] : t.Entries()) {
                keys.insert(key);
                EXPECT_FALSE(text.empty()) << table << "/" << locale.code << " " << key;
            }
            // Locale 0 sets the reference and is then compared with itself. From index 1 on, the
            // two loops check both directions: keys missing against the default and keys the
            // default does not have.
            if (i == 0) reference = keys;
            for (const std::string& k : reference)
                EXPECT_TRUE(keys.count(k)) << table << "/" << locale.code << " lacks " << k;
            for (const std::string& k : keys)
                EXPECT_TRUE(reference.count(k)) << table << "/" << locale.code << " has " << k << " the default lacks";
        }
    }
}

}  // namespace
}  // namespace eng
