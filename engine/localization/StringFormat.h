#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Localized patterns with numbered arguments: "{0} $" with the argument "250" gives "250 $".
// "{{" and "}}" stand for single braces. A placeholder whose argument is missing, or that is not
// a number, is left as written, so a broken pattern shows where it is broken.
class StringFormat {
public:
    static std::string Format(std::string_view pattern, const std::vector<std::string>& arguments);
};

}  // namespace eng
