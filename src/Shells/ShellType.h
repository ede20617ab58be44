/*
 * Tells two kinds of shell apart by fixed 32-bit values.
 */
#pragma once
#include <cstdint>

enum class ShellType : int32_t {
    simple = 0,
    splash = 1,
};
