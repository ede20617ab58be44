#pragma once
#include "engine/scene/Script.h"

namespace eng {

class Container;

// A scene script that binds objects in the scene's container. When the scene starts, the
// container runs the InstallBindings of every installer on an object active in the hierarchy,
// in hierarchy order, before any script is injected:
//   void InstallBindings() override { GetContainer().BindInstance<MoneyHandler>(instance); }
class Installer : public Script {
public:
    virtual void InstallBindings() = 0;

protected:
    Installer() = default;
    Installer(const Installer& other) : Script(other) {}
    Installer& operator=(const Installer& other) {
        Script::operator=(other);
        return *this;
    }

    // The container being installed; only inside InstallBindings.
    Container& GetContainer() const { return *container_; }

private:
    friend class Container;
    Container* container_ = nullptr;
};

}  // namespace eng
