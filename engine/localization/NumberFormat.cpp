/*
 * Turns numbers into text with the decimal separator of the system language or an override. Fixed
 * rounds to a given number of decimals, while General writes the shortest digits that read back as
 * the same float and switches to an exponent for very large or small values. Both ask
 * DecimalSeparator on each call that needs one.
 */
#include "engine/localization/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Application.h"

namespace eng {

namespace {

// '\0' means no override, so passing it to SetDecimalSeparator returns to the system's separator.
char gOverride = '\0';

std::string Replace(std::string text, char separator) {
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

}  // namespace

char NumberFormat::DecimalSeparatorOf(std::string_view code) {
    static constexpr std::string_view comma[] = {"be", "bg", "cs", "da", "de", "el", "es", "et", "fi", "fr",
                                                 "hr", "hu", "id", "it", "lt", "lv", "nb", "nl", "nn", "pl",
                                                 "pt", "ro", "ru", "sk", "sl", "sr", "sv", "tr", "uk", "vi"};
    // Only an exact code matches: "de" gives a comma, while "en" or a longer form such as "de-AT"
    // gives a point.
    for (std::string_view c : comma)
        if (c == code) return ',';
    return '.';
}

char NumberFormat::DecimalSeparator() {
    if (gOverride) return gOverride;
    // The system language is asked for once, on the first call without an override, and the answer
    // is kept for the rest of the run.
    static const char system = DecimalSeparatorOf(Application::SystemLanguage());
    return system;
}

void NumberFormat::SetDecimalSeparator(char separator) { gOverride = separator; }

std::string NumberFormat::Fixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    const double scale = std::pow(10.0, decimals);
    // Rounding works on the magnitude, with halves going away from zero: with no decimals, 2.5
    // gives 3 and -2.5 gives -3.
    const double scaled = std::round(std::fabs(value) * scale);
    std::string digits;
    if (scaled < 9.0e15) {
        digits = std::to_string(static_cast<long long>(scaled));
    } else {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", scaled);
        digits = buffer;
    }
    // Leading zeros ensure a digit before the separator: 0.05 with two decimals scales to "5", is
    // padded to "005" and splits into "0" and "05".
    if (digits.size() < size_t(decimals) + 1) digits.insert(0, size_t(decimals) + 1 - digits.size(), '0');
    // No sign when everything rounds away: -0.001 with two decimals gives zero without a minus.
    std::string out = value < 0 && scaled != 0 ? "-" : "";
    out += digits.substr(0, digits.size() - size_t(decimals));
    if (decimals > 0) {
        out += DecimalSeparator();
        out += digits.substr(digits.size() - size_t(decimals));
    }
    return out;
}

std::string NumberFormat::General(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // Catches negative zero too, which would otherwise keep its minus sign.
    if (value == 0.0f) return "0";
    char buffer[64];
    // Shortest round-trip digits, in scientific form to read the exponent off.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, end);
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    // 0.00001 has exponent -5 and is written out in full; 0.000001 has -6 and becomes "1E-06".
    if (exponent >= -5 && exponent < 15) {
        auto [fend, fec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        return Replace(std::string(buffer, fend), DecimalSeparator());
    }
    std::string mantissa = Replace(text.substr(0, e), DecimalSeparator());
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + exp;
}

}  // namespace eng
