/*
 * Keeps the registered cameras in order of registration, unowned; when the front one leaves, the
 * next answers.
 */
#include "Helpers/IMainCamera.h"

#include <algorithm>

// A function-local static is built on first use, so callers need not care about initialisation
// order.
std::vector<IMainCamera*>& IMainCamera::Registered() {
    static std::vector<IMainCamera*> cameras;
    return cameras;
}

IMainCamera* IMainCamera::Main() {
    const auto& cameras = Registered();
    return cameras.empty() ? nullptr : cameras.front();
}

void IMainCamera::Register(IMainCamera* camera) {
    auto& cameras = Registered();
    // Null and repeated registrations are ignored.
    if (camera && std::find(cameras.begin(), cameras.end(), camera) == cameras.end()) cameras.push_back(camera);
}

void IMainCamera::Unregister(IMainCamera* camera) {
    auto& cameras = Registered();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), camera), cameras.end());
}
