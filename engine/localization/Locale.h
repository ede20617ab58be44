#pragma once
#include <string>

namespace eng {

// An interface language: its code ("en", "ru", "ja"), which names the string-table files, and
// its own name for itself ("English", "Русский"), for the settings screen.
struct Locale {
    std::string code;
    std::string name;

    // Two locales are the same language when their codes are.
    friend bool operator==(const Locale& a, const Locale& b) { return a.code == b.code; }
};

}  // namespace eng
