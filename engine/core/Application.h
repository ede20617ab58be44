#pragma once
// Application-wide requests and facts: quitting, and the language the user's system is set to.
#include <string>
#include <string_view>

namespace eng {

class Application {
public:
    // Asks the game loop to stop after the current frame; the loop polls QuitRequested.
    static void Quit();
    static bool QuitRequested();
    // For the loop (and tests) once it has handled a quit it does not act on.
    static void ClearQuitRequest();

    // The locale variables as the system sets them.
    struct LocaleEnvironment {
        std::string language;    // LANGUAGE: a colon-separated list, first entry wins
        std::string lcAll;       // LC_ALL
        std::string lcMessages;  // LC_MESSAGES
        std::string lang;        // LANG
    };
    static LocaleEnvironment ReadLocaleEnvironment();

    // ISO 639 language code of the system language ("en", "ru", "pt"); "en" when unset, "C" or "POSIX".
    static std::string SystemLanguage();
    // The full tag without codeset or modifier ("pt_BR" from "pt_BR.UTF-8"); "en" in the same cases.
    static std::string SystemLanguageTag();

    static std::string LanguageTagOf(const LocaleEnvironment& environment);
    static std::string LanguageCodeOf(std::string_view tag);
};

}  // namespace eng
