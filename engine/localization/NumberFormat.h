#pragma once
// Numbers as the player's culture writes them. The culture is the system's (its language decides
// the decimal separator), not the interface language the player picks in the settings.
#include <string>
#include <string_view>

namespace eng {

class NumberFormat {
public:
    // ',' for languages that write a decimal comma ("ru", "de", "fr", ...), else '.'.
    static char DecimalSeparator();
    static char DecimalSeparatorOf(std::string_view languageCode);
    // Tests pin the culture; '\0' goes back to the system's.
    static void SetDecimalSeparator(char separator);

    // Exactly `decimals` digits after the separator, rounded half away from zero (the "0.0"
    // pattern for one decimal). A value that rounds to zero shows no minus sign.
    static std::string Fixed(double value, int decimals);
    // The shortest text that reads back as the same float, without grouping: 0.456 -> "0.456",
    // 2 -> "2"; scientific ("1E-06") below 1e-5 and from 1e15.
    static std::string General(float value);
};

}  // namespace eng
