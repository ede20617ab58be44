/*
 * Turns the system clock into local calendar fields and then into zero-padded text.
 */
#include "LocalDateTime.h"

#include <cstdio>
#include <ctime>

LocalDateTime LocalDateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string LocalDateTime::Format() const {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d-%02d", year, month, day, hour, minute, second);
    return text;
}
