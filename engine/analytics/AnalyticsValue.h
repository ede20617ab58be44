#pragma once
#include <string>
#include <variant>

namespace eng {

using AnalyticsValue = std::variant<int, float, double, std::string>;

}  // namespace eng
