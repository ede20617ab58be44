#pragma once

// The entity is listed in the spatial snapshot.
struct SpatialObjectComponent {};
