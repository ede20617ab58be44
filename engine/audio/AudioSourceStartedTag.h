#pragma once

namespace eng {

// On an entity whose AudioSource companion has had its start.
struct AudioSourceStartedTag {};

}  // namespace eng
