/*
 * Checks how LocalizationSettings loads a strings folder, picks a locale and answers lookups. Each
 * test writes files into a temporary folder, builds settings on it, asks for
 * InitializationOperation and then calls Update, which does the reading; the order matters, since
 * an Update before the request does nothing. The fixture redirects the log for its lifetime, so
 * tests can count error and other lines as well as look at returned texts. Lookups that find no
 * entry return the key, which many expectations rely on.
 */
#include "engine/localization/LocalizationSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringsFolder.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineRunner.h"
#include "engine/core/TimeState.h"

namespace eng {
namespace {

// Shared setup: a folder that starts out empty, and a log sink sorting lines into errors and info.
// Tests must write their files before the Update that loads them.
class Localization : public ::testing::Test {
protected:
    Localization() {
        // The sink holds this, so it may not outlive the fixture. Every level other than Error
        // lands in info, which makes an empty info mean that no such line was logged at all.
        previous_ = Log::SetSink([this](LogLevel level, std::string_view line) {
            (level == LogLevel::Error ? errors : info).emplace_back(line);
        });
    }
    // Runs before the members are destroyed, so no log line can reach the vectors once they are
    // gone.
    ~Localization() override { Log::SetSink(previous_); }

    LocalizationSettings Make(std::string system = "en") {
        // The lambda keeps its own copy of system because it lives on in the returned settings
        // after this parameter is gone.
        return LocalizationSettings(LocalizationSettings::Options{folder.root, [system] { return system; }});
    }

    StringsFolder folder;
    std::vector<std::string> info, errors;

private:
    Log::Sink previous_;
};

TEST_F(Localization, InitialisationCompletesAtTheNextUpdateNotWhenAskedFor) {
    folder.WriteThreeLocales();
    LocalizationSettings l = Make();
    l.Update();  // nothing asked for yet: nothing read
    EXPECT_FALSE(l.IsInitialized());
    auto operation = l.InitializationOperation();
    // Asking again hands back the same operation and does not start a second one, so several
    // callers can wait on one load.
    EXPECT_EQ(operation, l.InitializationOperation());
    EXPECT_FALSE(operation->isDone());
    EXPECT_TRUE(l.AvailableLocales().empty());
    EXPECT_EQ(l.SelectedLocale(), nullptr);
    EXPECT_EQ(l.GetLocalizedString("Main", "Hello"), "Hello");  // the key, before initialisation
    l.Update();
    EXPECT_TRUE(operation->isDone());
    EXPECT_FALSE(operation->failed());
    ASSERT_EQ(l.AvailableLocales().size(), 3u);
    EXPECT_EQ(l.AvailableLocales()[1].code, "ru");
    EXPECT_EQ(l.AvailableLocales()[2].name, "日本語");
    // The streamed front() is evaluated only when the expectation fails, that is, when errors has
    // an element.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Localization, ARoutineWaitingForItResumesInTheFrameAfterTheUpdate) {
    folder.WriteThreeLocales();
    LocalizationSettings l = Make();
    TimeState time;
    RoutineRunner runner(time);
    int resumedAt = -1;
    time.BeginFrame(0.016);
    // The objects come in as parameters, not captures: the lambda is a temporary that dies after
    // this statement, while the suspended routine goes on. Start must run it up to co_await at
    // once, as that is what makes the request the Update below serves.
    runner.Start([](LocalizationSettings& l, TimeState& t, int& at) -> Routine {
        co_await l.InitializationOperation();
        at = int(t.frameCount());
    }(l, time, resumedAt));
    l.Update();  // the render slot of frame 1
    // Update finishes the operation but does not resume the waiting routine; that is left to the
    // runner's TickFrame in frame 2.
    EXPECT_EQ(resumedAt, -1);
    time.BeginFrame(0.016);
    runner.TickFrame();
    EXPECT_EQ(resumedAt, 2);
}

TEST_F(Localization, ItChoosesTheSystemLanguageWhenAvailableElseTheFirst) {
    folder.WriteThreeLocales();
    struct Case {
        const char* system;
        const char* chosen;
    };
    // "zh" is not in the list and "" names no language, so both fall back to the first listed
    // locale, "en".
    for (Case c : {Case{"ja", "ja"}, Case{"ru", "ru"}, Case{"zh", "en"}, Case{"", "en"}}) {
        LocalizationSettings l = Make(c.system);
        std::vector<std::string> changes;
        l.SelectedLocaleChanged.Subscribe([&](const Locale& locale) { changes.push_back(locale.code); });
        l.InitializationOperation();
        l.Update();
        ASSERT_NE(l.SelectedLocale(), nullptr);
        EXPECT_EQ(l.SelectedLocale()->code, c.chosen) << c.system;
        // The automatic choice counts as a change too: subscribers hear of it exactly once, even
        // when it is the default.
        EXPECT_EQ(changes, std::vector<std::string>{c.chosen}) << c.system;
    }
}

TEST_F(Localization, ALocaleSelectedBeforeInitialisationStays) {
    folder.WriteThreeLocales();
    LocalizationSettings l = Make("ja");
    // Allowed before the list is loaded. The system language "ja" is available, so finding "ru"
    // afterwards shows that initialisation leaves an earlier selection alone.
    l.SetSelectedLocale(Locale{"ru", "Русский"});
    l.InitializationOperation();
    l.Update();
    EXPECT_EQ(l.SelectedLocale()->code, "ru");
    EXPECT_EQ(l.GetLocalizedString("Main", "Hello"), "Привет");
}

TEST_F(Localization, SelectingRaisesTheChangeOnlyForAnotherLocale) {
    folder.WriteThreeLocales();
    LocalizationSettings l = Make();
    l.InitializationOperation();
    l.Update();
    std::vector<std::string> changes;
    l.SelectedLocaleChanged.Subscribe([&](const Locale& locale) { changes.push_back(locale.code); });
    l.SetSelectedLocale(l.AvailableLocales()[2]);
    // Locales are told apart by code alone: "ja" is already selected, so the different name raises
    // no event and changes stays at one entry.
    l.SetSelectedLocale(Locale{"ja", "other name, same language"});
    l.SetSelectedLocale(l.AvailableLocales()[0]);
    EXPECT_EQ(changes, (std::vector<std::string>{"ja", "en"}));
}

TEST_F(Localization, EntriesFollowTheSelectedLocaleWithArguments) {
    folder.WriteThreeLocales();
    LocalizationSettings l = Make();
    l.InitializationOperation();
    l.Update();
    EXPECT_EQ(l.GetLocalizedString("Main", "Money", {"250"}), "Money: 250");
    l.SetSelectedLocale(l.AvailableLocales()[2]);
    EXPECT_EQ(l.GetLocalizedString("Main", "Money", {"250"}), "資金: 250");
    // Successful lookups log nothing.
    EXPECT_TRUE(info.empty());
}

TEST_F(Localization, AMissingEntryShowsItsKeyWithOneLogLinePerLocale) {
    folder.WriteThreeLocales();
    // Replaces the Russian table with one lacking "Money", so the same key exists in one locale
    // and is missing in another.
    folder.Write("Main/ru.json", R"({"Hello": "Привет"})");
    LocalizationSettings l = Make();
    l.InitializationOperation();
    l.Update();
    EXPECT_EQ(l.GetLocalizedString("Main", "Nope"), "Nope");
    EXPECT_EQ(l.GetLocalizedString("Main", "Nope"), "Nope");
    EXPECT_EQ(l.GetLocalizedString("Other", "Hello"), "Hello");
    // Three lookups, two lines: the repeated "Nope" is reported once, while the unknown table
    // "Other" gets its own line.
    EXPECT_EQ(info.size(), 2u);
    l.SetSelectedLocale(l.AvailableLocales()[1]);
    // The bare key comes back; the argument "5" is not worked into it.
    EXPECT_EQ(l.GetLocalizedString("Main", "Money", {"5"}), "Money");
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[2], "Localization: no entry 'Money' in table 'Main' for locale 'ru'");
    // A locale without tables at all: every text is its key.
    l.SetSelectedLocale(Locale{"pt", "Português"});
    EXPECT_EQ(l.GetLocalizedString("Main", "Hello"), "Hello");
}

TEST_F(Localization, BadFilesAreNamedWithLineAndFieldAndNotUsed) {
    folder.WriteThreeLocales();
    // Three kinds of fault: a value of the wrong type, a missing comma after the first entry, and
    // a duplicate key in a table that exists for English only.
    folder.Write("Main/ru.json", "{\n  \"Hello\": \"Привет\",\n  \"Money\": 12\n}");
    folder.Write("Main/ja.json", "{\n  \"Hello\": \"こんにちは\"\n  \"Money\": \"x\"\n}");
    folder.Write("Extra/en.json", "{\"A\": \"a\", \"A\": \"b\"}");
    LocalizationSettings l = Make();
    l.InitializationOperation();
    l.Update();
    std::vector<std::string> lines;
    for (const ContentError& e : l.Errors()) lines.push_back(e.ToString());
    // One line each for the two Main files and Extra/en.json, plus one for each locale without an
    // Extra file: 3 + 2 = 5.
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    auto has = [&](const std::string& part) {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    };
    // Positions count from 1: the second "A" starts at column 12 of the first line.
    EXPECT_TRUE(has("Extra/en.json:1:12: field 'A': entry given more than once"));
    EXPECT_TRUE(has("Extra/ru.json: missing: table 'Extra' has no texts for locale 'ru'"));
    EXPECT_TRUE(has("Extra/ja.json: missing"));
    EXPECT_TRUE(has("Main/ja.json:3:9: not valid JSON: syntax error"));
    EXPECT_TRUE(has("Main/ru.json:3:3: field 'Money': expected text, got number"));
    // Each content error is also logged, once, at error level.
    EXPECT_EQ(errors.size(), lines.size());
    // A table file with an error is not used at all.
    l.SetSelectedLocale(l.AvailableLocales()[1]);
    // The Russian "Hello" was valid, yet it is dropped together with the bad "Money" entry, so the
    // key is returned and not "Привет".
    EXPECT_EQ(l.GetLocalizedString("Main", "Hello"), "Hello");
}

TEST_F(Localization, WithoutALocaleListTheInitialisationFailsAndNothingIsSelected) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* error;
    };
    const Case cases[] = {
        {"no file", nullptr, "locales.json: cannot be read"},
        {"not a list", R"({"locales": 3})", "field 'locales': expected"},
        {"a locale without a code", R"({"locales": [{"name": "English"}]})", "field 'locales[0]': a locale needs"},
        {"a locale twice", R"({"locales": [{"code": "en"}, {"code": "en"}]})", "'en' is listed twice"},
        {"an unknown key", R"({"locales": [{"code": "en", "flag": "x"}]})", "field 'locales[0].flag': unknown key"},
    };
    for (const Case& c : cases) {
        // A fresh folder per case keeps the list written for one case from being seen by the next.
        StringsFolder own;
        if (c.text) own.Write("locales.json", c.text);
        LocalizationSettings l(LocalizationSettings::Options{own.root, [] { return std::string("en"); }});
        l.InitializationOperation();
        l.Update();
        // Failing still completes the operation, so a routine waiting for it is not left hanging;
        // callers have to look at failed() as well.
        EXPECT_TRUE(l.InitializationOperation()->isDone()) << c.name;
        EXPECT_TRUE(l.InitializationOperation()->failed()) << c.name;
        EXPECT_TRUE(l.AvailableLocales().empty()) << c.name;
        EXPECT_EQ(l.SelectedLocale(), nullptr) << c.name;
        ASSERT_FALSE(l.Errors().empty()) << c.name;
        EXPECT_NE(l.Errors().front().ToString().find(c.error), std::string::npos) << l.Errors().front().ToString();
    }
}

}  // namespace
}  // namespace eng
