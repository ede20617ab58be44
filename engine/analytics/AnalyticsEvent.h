#pragma once
#include <map>
#include <string>
#include <variant>

namespace eng {

using AnalyticsValue = std::variant<int, float, double, std::string>;

struct AnalyticsEvent {
    std::string name;
    std::map<std::string, AnalyticsValue> params;
    double time = 0.0;  // seconds since the Unix epoch, or what the service's clock says
};

}  // namespace eng
