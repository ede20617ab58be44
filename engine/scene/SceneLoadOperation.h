#pragma once
// A scene loading in the background, as SceneRuntime::LoadSceneAsync returns it.
//
// The scene is read at the end of the frame in which the load was asked for; progress is 0
// until then and 0.9 once the scene is ready. With allowSceneActivation true (the default) the
// ready scene replaces the active one at that same end of frame; held back (false), the load
// stays at 0.9 until activation is allowed, and the scene is replaced at the end of the frame in
// which it is. Then progress is 1 and isDone() true. Later loads wait behind a held one.
//
// A scene file with errors fails the load: the errors are logged, isDone() becomes true with
// failed() set, and nothing is replaced.
#include <string>

#include "engine/core/AsyncOperation.h"

namespace eng {

class SceneLoadOperation : public AsyncOperation {
public:
    explicit SceneLoadOperation(std::string sceneName);
    ~SceneLoadOperation() override;

    bool allowSceneActivation = true;

    bool isDone() const override { return done_; }
    float progress() const override { return progress_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return sceneName_; }

private:
    friend class SceneRuntime;
    std::string sceneName_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace eng
