// The scene's UI: canvases in draw order, pointer routing to buttons, toggles and scroll views, and the
// layout pass that keeps every UI object's transform in step with its rectangle.
#pragma once

#include "engine/scene/frame_systems.h"

#include <cstdint>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace platform {
class Scene;
class SceneObject;
}  // namespace platform

namespace engine {

/// Per-scene system driven by the frame loop (step 1, right after the pointer state is set).
class UiSystem final : public PointerDispatchSystem {
  public:
    /// The scene's UiSystem, made on first use.
    static UiSystem& of(platform::Scene& scene);

    /// Routes this frame's pointer: lays the UI out, then presses, drags, drag ends and clicks.
    /// A click needs the pointer to go down and up over the same button; a drag past the threshold
    /// on a scroll view cancels the click of what the pointer went down on. Of nested scroll views the
    /// drag goes to the nearest one that scrolls along its main direction.
    void dispatchPointer() override;
    /// True when this frame's press went down on an interactable widget or a scroll view, or its
    /// release ended a press that did.
    bool tookPointer() const override { return m_tookPointer; }

    /// Centre of a rectangle on the screen in pixels: a press there and a release on the next frame
    /// are routed like a finger (how headless scripts click a UI object by path).
    static platform::Vector2 screenCenterOf(platform::RectTransform& rect);

    /// Adds a canvas (the canvas does this itself when it is created).
    void add(platform::Canvas& canvas);
    /// Live, active root canvases in draw order (sorting order, then creation order).
    std::vector<platform::Canvas*> canvasesInDrawOrder();
    /// Places every grid's children and brings every rectangle's transform up to date, when something
    /// in the UI changed since the last pass (a rectangle, a grid, a canvas, an activation, a new
    /// parent, the screen size); each rectangle is laid out in its parent's, handed down the tree.
    void layout();
    /// Asks for a layout pass at the next dispatch: `changed` (a rectangle, grid or canvas) changed.
    static void markLayoutDirty(const platform::Component& changed);
    /// Topmost raycast target under a screen point, or null.
    platform::SceneObject* raycast(platform::Vector2 screenPoint);

    /// Pointer travel in pixels after which a press on a scroll view becomes a drag.
    float dragThreshold() const { return m_dragThreshold; }
    /// Sets the drag threshold in pixels.
    void setDragThreshold(float pixels) { m_dragThreshold = pixels < 0 ? 0 : pixels; }
    /// The widget the held pointer went down on (null when none).
    platform::Selectable* pressed() const { return m_pressed.get(); }
    /// True while the pointer is held after going down over a raycast target.
    bool pointerOverUi() const { return m_overUi; }

  private:
    void pointerDown(platform::Vector2 position);
    void pointerMoved(platform::Vector2 position);
    void pointerUp(platform::Vector2 position);

    std::vector<platform::Ref<platform::Canvas>> m_canvases;
    bool m_layoutDirty = true;
    std::uint64_t m_laidOutHierarchy = 0;
    platform::Vector2 m_laidOutScreen;
    float m_dragThreshold = 10;
    bool m_pressActive = false;
    bool m_overUi = false;
    bool m_pressOnWidget = false;  // the held press went down on a widget
    bool m_tookPointer = false;
    bool m_eligibleForClick = false;
    bool m_dragging = false;
    platform::Ref<platform::Selectable> m_pressed;
    platform::Ref<platform::SceneObject> m_pressHit;  // the raycast target the pointer went down on
    platform::Ref<platform::ScrollView> m_dragTarget;
    platform::Vector2 m_pressPosition;
    platform::Vector2 m_lastPosition;
};

}  // namespace engine
