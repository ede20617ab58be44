// Animation moves only what is drawn: a battle drawn every few frames with its figures posed
// ends in the same state as one drawn at rest and as one not drawn at all.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "BattleObserver.h"
#include "BattleRunner.h"
#include "BattleSession.h"
#include "Rendering/BattleRenderer.h"
#include "engine/render/RenderTarget.h"
#include "tests/engine/render/GlTestContext.h"

namespace {

// Draws the battle offscreen every fifth frame, posed or not.
class DrawingObserver : public BattleObserver {
public:
    explicit DrawingObserver(bool posing) : posing_(posing) {}

    // The renderer is tied to this session's entities, so the test makes a new observer for each
    // run. Failure to create the target is reported by returning false.
    bool Begin(BattleSession& session, std::string& error) override {
        // A tiny target is enough, as the test counts the shapes drawn and never reads the pixels.
        target_ = eng::RenderTarget::Create(96, 54, error);
        renderer_ = std::make_unique<BattleRenderer>(session.Entities());
        renderer_->SetPosing(posing_);
        return target_ != nullptr;
    }
    bool AfterFrame(BattleSession& session) override {
        // The counter is tested before it goes up, so frames 0, 5, 10 and so on are drawn: at most
        // 300 draws in 1500 frames.
        if (frame_++ % 5) return true;
        eng::GlTestContext& gl = eng::GlTestContext::Get();
        eng::Camera camera;
        camera.position = eng::float3(0, 60, -60);
        camera.rotation = eng::math::eulerDegrees(eng::float3(45, 0, 0));
        camera.targetTexture = target_.get();
        // Takes the simulation's elapsed time, not the wall clock, so the drawing time follows the
        // battle.
        renderer_->Draw(*gl.renderer, camera, session.World().Time().ElapsedTime);
        drawn_ += renderer_->LastStats().shapes;
        return true;
    }
    // Shapes drawn over the whole run, read by the test afterwards.
    long drawn_ = 0;

private:
    bool posing_;
    int frame_ = 0;
    std::unique_ptr<eng::RenderTarget> target_;
    std::unique_ptr<BattleRenderer> renderer_;
};

// Runs each battle three times with the same options: run 0 undrawn, run 1 drawn posed, run 2
// drawn at rest. The final state hashes must agree, so any write from drawing or posing that
// reaches the hashed state shows up as a difference.
TEST(AnimationLeavesTheBattleAlone, TheSkirmishAndAGeneratedBattleEndInTheSameState) {
    REQUIRE_GL(eng::GlTestContext::Get());
    BattleOptions skirmish;
    skirmish.frames = 1500;
    BattleOptions generated;
    generated.unitsPerSide = 20;
    generated.seed = 5;
    generated.frames = 1200;
    for (BattleOptions options : {skirmish, generated}) {
        options.quiet = true;
        std::string hashes[3];
        for (int run = 0; run < 3; ++run) {
            std::ostringstream out, err;
            BattleResult result;
            // Run 0 builds an observer too, but passes null below, so its Begin and AfterFrame are
            // not called.
            DrawingObserver observer(run == 1);
            ASSERT_EQ(BattleRunner::Run(options, out, err, &result, run ? &observer : nullptr), 0) << err.str();
            if (run) {
                // Matching hashes would prove nothing about drawing if no shape had been drawn.
                EXPECT_GT(observer.drawn_, 0);
            }
            EXPECT_GT(result.wrecks, 0) << "the battle should have seen deaths (and dying figures)";
            hashes[run] = std::to_string(result.stateHash);
        }
        EXPECT_EQ(hashes[1], hashes[0]) << "drawn posed vs not drawn, " << options.scene << " " << options.unitsPerSide;
        EXPECT_EQ(hashes[2], hashes[0]) << "drawn at rest vs not drawn";
    }
}

}  // namespace
