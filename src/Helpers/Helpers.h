#pragma once

namespace eng {
class Transform;
}

// Small helpers of the battle scene's scripts.
class Helpers {
public:
    // Whether the pointer is over an interface element of the live interface, so that a tap
    // belongs to the interface and not to the battlefield. False while no interface runs.
    static bool IsOverUI();
    // Destroys (at the end of the frame) the objects of every child of `transform`.
    static void DeleteChilds(eng::Transform& transform);
};
