#pragma once
// Work that finishes over several frames (a scene load, a locale initialisation). A routine can
// `co_await` one; see Routine.h for when it resumes.
namespace eng {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    // From 0 to 1.
    virtual float progress() const = 0;
};

}  // namespace eng
