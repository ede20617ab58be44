/*
 * Checks how the system language is derived from the locale variables, and that quitting is a flag
 * to be set, read and cleared.
 */
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <vector>

namespace eng {
namespace {

TEST(ApplicationTest, SystemLanguageFromTheLocaleVariables) {
    struct Case {
        Application::LocaleEnvironment env;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        const char* tag;
        const char* code;
    };
    // LC_ALL goes before LC_MESSAGES, which goes before LANG. LANGUAGE is a list that goes first,
    // but a "C" in it is passed over. The encoding after the dot and the modifier after @ are cut,
    // so fr_FR@euro gives the tag fr_FR. The code is the part before the underscore in lower case,
    // so ES_es gives es.
    const std::vector<Case> cases = {
        {{"", "", "", ""}, "en", "en"},
        {{"", "", "", "C"}, "en", "en"},
        {{"", "", "", "POSIX"}, "en", "en"},
        {{"", "", "", "C.UTF-8"}, "en", "en"},
        {{"", "", "", "ru_RU.UTF-8"}, "ru_RU", "ru"},
        {{"", "", "", "de"}, "de", "de"},
        {{"", "", "pt_BR.utf8", "en_US.UTF-8"}, "pt_BR", "pt"},
        {{"", "fr_FR@euro", "pt_BR", "en_US"}, "fr_FR", "fr"},
        {{"", "C", "", "de_DE.UTF-8"}, "en", "en"},  // LC_ALL overrides LANG, even as "C"
        {{"zh_CN:en_US", "", "", "de_DE.UTF-8"}, "zh_CN", "zh"},
        {{":ko_KR", "", "", "de_DE"}, "ko_KR", "ko"},  // first non-empty entry
        {{"C", "", "", "ja_JP.UTF-8"}, "ja_JP", "ja"},
        {{"", "", "", "ES_es"}, "ES_es", "es"},
    };
    for (const Case& c : cases) {
        const std::string tag = Application::LanguageTagOf(c.env);
        EXPECT_EQ(tag, c.tag) << c.env.language << "|" << c.env.lcAll << "|" << c.env.lcMessages << "|" << c.env.lang;
        EXPECT_EQ(Application::LanguageCodeOf(tag), c.code) << tag;
    }
}

TEST(ApplicationTest, QuitIsARequestTheLoopReads) {
    EXPECT_FALSE(Application::QuitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::QuitRequested());
    // The flag is process-wide, so it is cleared for tests that run later.
    Application::ClearQuitRequest();
    EXPECT_FALSE(Application::QuitRequested());
}

}  // namespace
}  // namespace eng
