// The per-scene systems one frame drives. The scene owns them and the runtime calls them in frame
// order; each concern (physics, motion, ui) implements its own, so the scene depends on none of them.
#pragma once

namespace engine {

/// A system stepped at the fixed physics rate (the physics world).
class FixedStepSystem {
  public:
    virtual ~FixedStepSystem() = default;
    /// Simulates one fixed step of `dt` seconds of game time and delivers its contacts.
    virtual void step(float dt) = 0;
};

/// A system advanced once a frame by the frame's game time (tweens, animators).
class FrameAdvanceSystem {
  public:
    virtual ~FrameAdvanceSystem() = default;
    /// Advances by `dt` seconds of game time.
    virtual void advance(float dt) = 0;
};

/// The system that routes the frame's pointer to the UI (clicks, drags) before any update.
class PointerDispatchSystem {
  public:
    virtual ~PointerDispatchSystem() = default;
    /// Dispatches this frame's pointer state.
    virtual void dispatchPointer() = 0;
    /// True when this frame's press or release went to a widget (so it is not also a tap on the game).
    virtual bool tookPointer() const { return false; }
};

}  // namespace engine
