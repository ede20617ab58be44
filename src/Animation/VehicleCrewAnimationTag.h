#pragma once

// On the entity of an animated crew figure riding on a vehicle.
struct VehicleCrewAnimationTag {};
