#pragma once

namespace eng {

// On an entity that is nothing but a sound source (an instance of a shot or death sound): it
// lives while its clip plays and is then destroyed, so a long battle does not keep every sound
// it ever made. AudioSourceStartSystem sets `EndsAt` (world time) when it starts the source.
struct AudioSourceOneShot {
    double EndsAt = -1;
};

}  // namespace eng
