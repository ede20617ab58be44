#pragma once

// Present means dead. Added only at death and never removed; the wreck stays in the world.
struct DeadTag {};
