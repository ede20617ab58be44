#pragma once

// A game state switches the simulation groups of the default world and does nothing else: no
// time scale, no interface, no entity.
class BaseState {
public:
    virtual ~BaseState() = default;
    virtual void EnterState() {}
    virtual void ExitState() {}

protected:
    BaseState() = default;
    // Looked up among the default world's systems each time; a world without them is left alone.
    static void SetGroups(bool preparation, bool playing, bool locomotion);
};
