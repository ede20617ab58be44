#pragma once
#include <string>

// A wall-clock reading in the local time zone, as screenshot names show it.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;
    int hour = 0;  // 0 to 23
    int minute = 0;
    int second = 0;

    static LocalDateTime Now();
    // "yyyy-MM-dd_HH-mm-ss", 24-hour clock: "2024-03-09_07-05-02".
    std::string Format() const;
};
