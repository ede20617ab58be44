/*
 * Holds a process-wide quit flag and derives the user's language from the locale variables.
 * SystemLanguageTag reads the environment into a struct and lets LanguageTagOf choose from it, and
 * SystemLanguage cuts that tag down to a bare code. The choosing works on its arguments alone, so
 * it can run on made-up values.
 */
#include "engine/core/Application.h"

#include <atomic>
#include <cctype>
#include <cstdlib>

namespace eng {

namespace {

std::atomic<bool>& QuitFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "pt_BR.UTF-8@euro" -> "pt_BR"; "C", "POSIX" and "" -> "" (no language named).
std::string TagOfLocaleName(std::string_view name) {
    // With neither mark present the whole name is kept; "C.UTF-8" becomes "C" and so names no
    // language.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "";
    return std::string(name);
}

}  // namespace

void Application::Quit() { QuitFlag().store(true); }

bool Application::QuitRequested() { return QuitFlag().load(); }

void Application::ClearQuitRequest() { QuitFlag().store(false); }

Application::LocaleEnvironment Application::ReadLocaleEnvironment() {
    return {Env("LANGUAGE"), Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG")};
}

std::string Application::LanguageTagOf(const LocaleEnvironment& environment) {
    std::string_view language = environment.language;
    while (!language.empty()) {  // first non-empty entry of the list
        const std::size_t colon = language.find(':');
        // Entries that name no language are skipped: "C:pt_BR.UTF-8:en" gives "pt_BR".
        if (std::string tag = TagOfLocaleName(language.substr(0, colon)); !tag.empty()) return tag;
        if (colon == std::string_view::npos) break;
        language.remove_prefix(colon + 1);
    }
    // The first variable that is set decides, even when it says "C".
    for (const std::string* value : {&environment.lcAll, &environment.lcMessages, &environment.lang}) {
        if (value->empty()) continue;
        std::string tag = TagOfLocaleName(*value);
        // LC_ALL=C with LANG=de_DE therefore gives "en", not "de_DE".
        return tag.empty() ? "en" : tag;
    }
    return "en";
}

std::string Application::LanguageCodeOf(std::string_view tag) {
    std::string code(tag.substr(0, tag.find_first_of("_-.@")));
    // The cast to unsigned char matters, as tolower is undefined for negative char values.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code.empty() ? "en" : code;
}

std::string Application::SystemLanguage() { return LanguageCodeOf(SystemLanguageTag()); }

std::string Application::SystemLanguageTag() { return LanguageTagOf(ReadLocaleEnvironment()); }

}  // namespace eng
