#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "../audio/RecordingAudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/RenderFlash.h"
#include "engine/graphics/RenderFlashSystem.h"
#include "engine/transforms/Transforms.h"

using namespace eng;

namespace {

// A flash lasts its own seconds; one that also sounds lasts until its clip has played, unless the
// clip loops or there is none. Steps of 1/64 s keep world time exact.
TEST(RenderFlashSystemTest, AFlashGoesWhenItsTimeAndItsSoundAreOver) {
    struct Case {
        const char* name;
        bool source;
        std::optional<float> clipSeconds;
        bool loop;
        double bornAt;   // -1: stamped by the system
        double goneAt;   // world time of the update that destroys it
    };
    const Case cases[] = {
        {"silent", false, {}, false, -1, 0.25},
        {"sounding", true, 1.0f, false, -1, 1.0},
        {"sounding, shorter than the flash", true, 0.125f, false, -1, 0.25},
        {"looping", true, 1.0f, true, -1, 0.25},
        {"source without a clip", true, {}, false, -1, 0.25},
        {"stamped before it was seen", true, 1.0f, false, 0.0, 1.0},
    };
    constexpr float Step = 1.0f / 64;
    for (const Case& c : cases) {
        World world;
        world.AddSystem<RenderFlashSystem>();
        EntityManager& em = world.GetEntityManager();
        Entity e = em.CreateEntity<LocalTransform, LocalToWorld>();
        em.AddComponentData(e, RenderFlash{0.25f, c.bornAt});
        if (c.source) {
            auto source = std::make_shared<AudioSource>();
            if (c.clipSeconds) source->SetClip(audiotest::Clip("boom", *c.clipSeconds));
            source->SetLoop(c.loop);
            em.AddComponentObject(e, source);
        }
        // The first update stamps it at world time 0 + Step.
        double gone = -1;
        for (int frame = 1; frame <= 200 && gone < 0; ++frame) {
            world.Update(Step);
            if (!em.Exists(e)) gone = double(frame) * Step;
        }
        const double stamp = c.bornAt < 0 ? Step : c.bornAt;
        EXPECT_EQ(gone, stamp + c.goneAt) << c.name;
    }
}

}  // namespace
