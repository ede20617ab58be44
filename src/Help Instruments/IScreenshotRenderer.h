#pragma once

namespace eng {
struct Camera;
class GameObject;
class GraphicsDevice;
struct LodGroup;
}  // namespace eng

// What the developer tools need of the game's drawing, which lives outside this module: the main
// camera as it is drawn, drawing the scene once for any camera, and the objects' level-of-detail
// groups. The program that draws the game sets the one in use; without one the tools say so and
// take nothing.
class IScreenshotRenderer {
public:
    virtual ~IScreenshotRenderer() = default;

    // The main camera's settings as the drawing uses them (lens, target, pose); changes made
    // through it stay. Null when the scene has no main camera.
    virtual eng::Camera* MainCamera() = 0;
    // Draws the scene once as `camera` sees it into its target (the screen when it has none).
    virtual void Render(const eng::Camera& camera) = 0;
    // The group on this very object (not its children); null when it has none.
    virtual eng::LodGroup* LodGroupOf(const eng::GameObject& object) = 0;
    // Screen size and pixel reads; the GL context must be current.
    virtual eng::GraphicsDevice& Device() = 0;

    // Null while nothing draws the game (headless runs).
    static IScreenshotRenderer* Current();
    static void SetCurrent(IScreenshotRenderer* renderer);
};
