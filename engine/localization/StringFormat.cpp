/*
 * Expands numbered placeholders in one left-to-right pass into a separate string, so braces inside
 * an argument are copied as text and never expanded themselves.
 */
#include "engine/localization/StringFormat.h"

namespace eng {

std::string StringFormat::Format(std::string_view pattern, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(pattern.size());
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // Doubled braces are tested before placeholders, so "{{0}}" gives "{0}" whatever the
        // arguments are.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            const size_t close = pattern.find('}', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view number = pattern.substr(i + 1, close - i - 1);
                size_t index = 0;
                // At most six digits are accepted, so a usable index is no more than 999999 and
                // cannot have wrapped; leading zeros count towards the six.
                bool digits = number.size() <= 6;
                for (char d : number) {
                    if (d < '0' || d > '9') digits = false;
                    else index = index * 10 + size_t(d - '0');
                }
                if (digits && index < arguments.size()) {
                    out += arguments[index];
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace eng
