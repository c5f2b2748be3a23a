// UI containers: scroll views that move their content under the finger, and grids that place children.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/signal.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"

namespace engine {
class UiSystem;
}

namespace platform {

/// A viewport over a larger content rectangle, moved by dragging the pointer.
///
/// The content stays clamped so that it covers the viewport (a content smaller than the viewport stays
/// inside it). Normalised positions run from 0 (content's left / bottom edge in view) to 1 (right / top
/// edge in view). Whatever lies under the view is clipped to the viewport for the pointer.
class ScrollView final : public ComponentOf<ScrollView> {
  public:
    static constexpr std::string_view TypeName = "ScrollView";

    /// The scrolled rectangle (null when not set).
    RectTransform* content() const { return m_content.get(); }
    /// Sets the scrolled rectangle.
    void setContent(RectTransform* content) { m_content = content; }
    /// The visible window; null means the scroll view's own rectangle.
    RectTransform* viewport() const { return m_viewport.get(); }
    /// Sets the visible window.
    void setViewport(RectTransform* viewport) { m_viewport = viewport; }
    /// The visible window's rectangle on the screen.
    Rect viewRect() const;

    /// True when drags move the content sideways.
    bool horizontal() const { return m_horizontal; }
    /// Sets whether drags move the content sideways.
    void setHorizontal(bool on) { m_horizontal = on; }
    /// True when drags move the content up and down.
    bool vertical() const { return m_vertical; }
    /// Sets whether drags move the content up and down.
    void setVertical(bool on) { m_vertical = on; }
    /// True when the content glides on after a drag ends.
    bool inertia() const { return m_inertia; }
    /// Sets whether the content glides on after a drag; switching it off stops a glide.
    void setInertia(bool on);
    /// Fraction of the glide speed kept after one second.
    float decelerationRate() const { return m_decelerationRate; }
    /// Sets the fraction of the glide speed kept after one second (clamped to [0, 1]).
    void setDecelerationRate(float rate) { m_decelerationRate = Mathf::Clamp01(rate); }
    /// Glide speed in content units per second.
    Vector2 velocity() const { return m_velocity; }
    /// Stops any glide.
    void stopMovement() { m_velocity = {}; }
    /// True while the pointer drags the content.
    bool isDragging() const { return m_dragging; }

    /// Horizontal scroll position in [0, 1] (0: left edge of the content in view).
    float horizontalNormalizedPosition() const;
    /// Scrolls horizontally to a position, clamped to [0, 1].
    void setHorizontalNormalizedPosition(float value);
    /// Vertical scroll position in [0, 1] (0: bottom edge of the content in view).
    float verticalNormalizedPosition() const;
    /// Scrolls vertically to a position, clamped to [0, 1].
    void setVerticalNormalizedPosition(float value);
    /// Both positions.
    Vector2 normalizedPosition() const {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }
    /// Scrolls to both positions.
    void setNormalizedPosition(Vector2 p);

    /// Fired when a drag starts (the pointer went down inside and moved past the drag threshold).
    Signal onBeginDrag;
    /// Fired on every pointer move while dragging.
    Signal onDrag;
    /// Fired when the pointer goes up after a drag.
    Signal onEndDrag;
    /// Fired whenever the content moved.
    Signal onValueChanged;

    /// Keeps the content clamped and runs the glide (real time, unaffected by slow motion).
    void onLateUpdate() override;
    /// Stops dragging and gliding.
    void onDisable() override;

  private:
    friend class engine::UiSystem;
    void beginDrag(Vector2 pointer);
    void dragTo(Vector2 pointer);
    void endDrag();
    float axisPosition(int axis) const;
    void setAxisPosition(int axis, float value);
    bool moveContent(Vector2 anchoredPosition);  // clamped; true when it moved

    Ref<RectTransform> m_content;
    Ref<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    Vector2 m_velocity;
    bool m_dragging = false;
    Vector2 m_dragStartPointer;
    Vector2 m_dragStartContent;
    Vector2 m_previousContent;
};

/// Inner margins of a layout, in layout units.
struct Padding {
    /// Left margin.
    int left = 0;
    /// Right margin.
    int right = 0;
    /// Top margin.
    int top = 0;
    /// Bottom margin.
    int bottom = 0;
};

/// Places its active children in cells of a fixed number of columns, row by row from the top left.
/// Children are placed whenever one of their rectangles is read, at the input step of a frame after
/// something in the UI changed, and on applyLayout(); a placed child is anchored to the grid's top-left
/// corner with the cell's size.
class GridLayout final : public ComponentOf<GridLayout> {
  public:
    static constexpr std::string_view TypeName = "GridLayout";

    /// Inner margins.
    Padding padding() const { return m_padding; }
    /// Sets the inner margins.
    void setPadding(Padding p);
    /// Gap between columns (x) and rows (y).
    Vector2 spacing() const { return m_spacing; }
    /// Sets the gaps.
    void setSpacing(Vector2 s);
    /// Size of one cell.
    Vector2 cellSize() const { return m_cellSize; }
    /// Sets the size of one cell.
    void setCellSize(Vector2 s);
    /// Number of columns (at least 1).
    int columnCount() const { return m_columnCount; }
    /// Sets the number of columns (values below 1 count as 1).
    void setColumnCount(int n);
    /// Placement of the block of cells inside the margins.
    Alignment childAlignment() const { return m_alignment; }
    /// Sets the placement of the block of cells.
    void setChildAlignment(Alignment a);

    /// Number of children placed (active and not being destroyed, with a rectangle).
    int cellCount() const;
    /// Rows the placed children fill (a partly filled last row counts).
    int rowCount() const;
    /// Width and height the cells need, margins included.
    Vector2 preferredSize() const;
    /// Places the children now.
    void applyLayout();
    /// Shown or hidden: the UI lays out again.
    void onEnable() override;
    void onDisable() override;

  private:
    friend class RectTransform;

    // What the last placement read: the grid's rectangle and, child by child, whether it was a cell
    // and where the placement left it. A copy of a grid has placed nothing yet.
    struct PlacedChild {
        const SceneObject* object = nullptr;
        bool active = false;                  // active and not being destroyed
        const RectTransform* cell = nullptr;  // null: not a cell
        std::uint64_t worldVersion = 0;
        std::uint32_t changes = 0;
    };
    struct Placement {
        Placement() = default;
        Placement(const Placement&) {}
        Placement& operator=(const Placement&) {
            valid = false;
            children.clear();
            return *this;
        }

        bool valid = false;
        std::uint64_t structure = 0;
        const RectTransform* self = nullptr;
        std::uint64_t selfId = 0;
        std::vector<PlacedChild> children;
    };

    // Placing the children now would change nothing (the grid's rectangle is up to date too).
    bool upToDate() const;
    bool placementHolds(bool selfUpToDate) const;  // upToDate(), told whether the grid's rectangle is
    void remember(const RectTransform& self, bool selfUpToDate, const std::vector<RectTransform*>& cells);

    Padding m_padding;
    Vector2 m_spacing;
    Vector2 m_cellSize{100, 100};
    int m_columnCount = 1;
    Alignment m_alignment = Alignment::UpperLeft;
    bool m_applying = false;
    Placement m_placement;
    std::vector<RectTransform*> m_cells;  // scratch of applyLayout, kept for its capacity
    detail::CountedInUiStructure m_counted;
};

}  // namespace platform
