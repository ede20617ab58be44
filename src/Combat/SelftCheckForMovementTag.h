#pragma once

// The unit's own weapon decides whether it stops (infantry and self-propelled guns).
struct SelftCheckForMovementTag {};
