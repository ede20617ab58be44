#pragma once
#include <algorithm>
#include <cstdint>

// The ground rectangle (x and z) round a set of points, and how many there are. Blocks worked out
// apart merge in block order into what one pass over every point gives.
struct GroundBounds {
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    int32_t count = 0;

    void Add(float x, float z) {
        if (count++ == 0) {
            minX = maxX = x;
            minZ = maxZ = z;
        } else {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
        }
    }
    void Merge(const GroundBounds& other) {
        if (other.count == 0) return;
        if (count == 0) {
            minX = other.minX, maxX = other.maxX, minZ = other.minZ, maxZ = other.maxZ;
        } else {
            minX = std::min(minX, other.minX), maxX = std::max(maxX, other.maxX);
            minZ = std::min(minZ, other.minZ), maxZ = std::max(maxZ, other.maxZ);
        }
        count += other.count;
    }
};
