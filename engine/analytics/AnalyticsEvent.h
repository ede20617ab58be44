#pragma once
#include <string>

#include "engine/analytics/AnalyticsParams.h"

namespace eng {

struct AnalyticsEvent {
    std::string name;
    AnalyticsParams params;
    double time = 0.0;  // seconds since the Unix epoch, or what the service's clock says
};

}  // namespace eng
