// UI rectangles and the canvas they are laid out on. Screen pixels have their origin at the bottom left.
//
// A UI object carries a RectTransform and mirrors it in its scene transform the way the game expects
// from a UI engine: the transform's position is the pivot's position (a canvas maps its units to screen
// pixels through its transform's position and scale), so reading or tweening the transform of a UI
// object moves the rectangle too. The rectangle's own values are the truth when it is created; a later
// change made through the transform is taken over as a new anchored position. Rotation is ignored
// when rectangles are measured on the screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace engine {
class UiSystem;
}

namespace platform {

class GridLayout;
class RectTransform;

namespace detail {

/// Counts changes to which canvases and grids exist and how they are set up, and frees of UI
/// components: a rectangle remembers the count its last sync saw and syncs again once it moved on.
struct UiStructure {
    static void changed() { ++s_version; }
    static std::uint64_t version() { return s_version; }

  private:
    inline static std::uint64_t s_version = 1;
};

/// A member that counts its owner's making, copying and freeing as a change of the UI's structure.
struct CountedInUiStructure {
    CountedInUiStructure() { UiStructure::changed(); }
    CountedInUiStructure(const CountedInUiStructure&) { UiStructure::changed(); }
    CountedInUiStructure& operator=(const CountedInUiStructure&) = default;
    ~CountedInUiStructure() { UiStructure::changed(); }
};

/// A member that counts its owner's freeing as a change of the UI's structure (what remembered the
/// owner then no longer looks at it).
struct CountedInUiStructureWhenFreed {
    CountedInUiStructureWhenFreed() = default;
    CountedInUiStructureWhenFreed(const CountedInUiStructureWhenFreed&) = default;
    CountedInUiStructureWhenFreed& operator=(const CountedInUiStructureWhenFreed&) = default;
    ~CountedInUiStructureWhenFreed() { UiStructure::changed(); }
};

}  // namespace detail

/// Axis-aligned rectangle: lower-left corner and size.
struct Rect {
    /// Left edge.
    float x = 0;
    /// Bottom edge.
    float y = 0;
    float width = 0;
    float height = 0;

    /// Rectangle from two corners.
    static Rect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    /// Lower-left corner.
    Vector2 min() const { return {x, y}; }
    /// Upper-right corner.
    Vector2 max() const { return {x + width, y + height}; }
    /// Centre point.
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Width and height.
    Vector2 size() const { return {width, height}; }
    /// True when the point lies inside or on the edge.
    bool contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    /// Overlap of two rectangles (zero size when they do not overlap).
    static Rect Intersection(const Rect& a, const Rect& b) {
        const Vector2 lo{std::max(a.x, b.x), std::max(a.y, b.y)};
        const Vector2 hi{std::max(lo.x, std::min(a.x + a.width, b.x + b.width)),
                         std::max(lo.y, std::min(a.y + a.height, b.y + b.height))};
        return MinMax(lo, hi);
    }
};

/// Screen-space canvas: lays its UI out in reference units scaled to the screen.
///
/// Scaling: the factor blends the width ratio and the height ratio of the screen to the reference
/// resolution geometrically, s = (w / refW)^(1 - m) * (h / refH)^m, with m = matchWidthOrHeight.
/// The default m = 0 matches width: the portrait layout always spans the screen's width, and a taller
/// phone gets more room between what is anchored to the top and to the bottom.
/// Draw order: canvases by sorting order, equal orders in creation order; inside a canvas, depth first
/// in child order, so later siblings and children are drawn over earlier ones and over their parents.
/// A canvas under another canvas is only a container: the outermost canvas does the scaling.
class Canvas final : public ComponentOf<Canvas> {
  public:
    static constexpr std::string_view TypeName = "Canvas";

    /// Size of the layout in canvas units (portrait 1080 x 1920 by default).
    Vector2 referenceResolution() const { return m_referenceResolution; }
    /// Sets the reference resolution (each side at least 1).
    void setReferenceResolution(Vector2 r);
    /// 0 matches the screen's width, 1 its height, values between blend the two.
    float matchWidthOrHeight() const { return m_match; }
    /// Sets the width / height match, clamped to [0, 1].
    void setMatchWidthOrHeight(float m);
    /// Draw order among canvases: higher is drawn later, on top.
    int sortingOrder() const { return m_sortingOrder; }
    /// Sets the draw order.
    void setSortingOrder(int order) { m_sortingOrder = order; }

    /// Screen pixels per canvas unit for the current screen size.
    float scaleFactor() const;
    /// The canvas's own rectangle (the whole screen).
    RectTransform* rectTransform() const;
    /// True when no canvas encloses this one.
    bool isRootCanvas() const;

    /// Adds the rectangle the canvas needs and joins the scene's UI.
    void onAwake() override;
    /// Rectangles below lay out without it.
    void onDestroy() override;

  private:
    friend class RectTransform;
    void fit() const;  // lays the canvas's own rectangle and transform over the screen

    // The canvas's rectangle counts as fitted (nothing left to move) when its transform sits there.
    bool fitted() const;

    Vector2 m_referenceResolution{1080, 1920};
    float m_match = 0;
    int m_sortingOrder = 0;
    detail::CountedInUiStructure m_counted;
};

/// A rectangle anchored in its parent's rectangle.
///
/// The anchors are fractions of the parent's rectangle (0, 0 lower left; 1, 1 upper right); the
/// anchored position is the pivot's offset from the anchor reference point (the anchors' rectangle
/// at the pivot's fractions); the size is the anchors' rectangle plus the size delta.
class RectTransform final : public ComponentOf<RectTransform> {
  public:
    static constexpr std::string_view TypeName = "RectTransform";

    /// Lower-left anchor, as fractions of the parent's rectangle.
    Vector2 anchorMin() const { return m_anchorMin; }
    /// Sets the lower-left anchor.
    void setAnchorMin(Vector2 a);
    /// Upper-right anchor, as fractions of the parent's rectangle.
    Vector2 anchorMax() const { return m_anchorMax; }
    /// Sets the upper-right anchor.
    void setAnchorMax(Vector2 a);
    /// Pivot as fractions of the own rectangle (0.5, 0.5 is the centre).
    Vector2 pivot() const { return m_pivot; }
    void setPivot(Vector2 p);
    /// Pivot offset from the anchor reference point, in parent units.
    Vector2 anchoredPosition() const;
    /// Moves the rectangle to an anchored position.
    void setAnchoredPosition(Vector2 p);
    /// Size beyond the anchors' rectangle, in parent units.
    Vector2 sizeDelta() const { return m_sizeDelta; }
    void setSizeDelta(Vector2 s);

    /// Own rectangle in own units, relative to the pivot.
    Rect rect() const;
    /// Rectangle on the screen in pixels, origin bottom left (scales of the chain applied).
    Rect worldRect() const;
    /// Centre of the rectangle on the screen in pixels.
    Vector2 screenCenter() const { return worldRect().center(); }
    /// The outermost canvas this rectangle is laid out on (null when none).
    Canvas* canvas() const;

    /// Mirrors the rectangle in the object's transform.
    void onAwake() override;
    /// Shown or hidden: the UI lays out again.
    void onEnable() override;
    void onDisable() override;

    /// The layout pass's step for this rectangle, given its parent's rectangle already laid out (a root
    /// canvas fits the screen instead); returns the own rectangle for the children. `parent` and
    /// `parentGrid` are the parent's rectangle and grid (null when it has none).
    /// `parentUpToDate` says the parent's rectangle is up to date and `upToDate` is set to whether this
    /// one is now (so the pass can skip what did not change).
    Rect layOut(const Rect& parentRect, bool rootCanvas, const RectTransform* parent,
                const GridLayout* parentGrid, bool parentUpToDate, bool& upToDate) const;

  private:
    friend class Canvas;
    friend class GridLayout;
    friend class engine::UiSystem;

    // What the last sync read and found. While none of it changed, syncing again would change nothing
    // and find the same parent rectangle. A copy of a rectangle has synced nothing yet.
    struct SyncRecord {
        SyncRecord() = default;
        SyncRecord(const SyncRecord&) {}
        SyncRecord& operator=(const SyncRecord&) {
            *this = SyncRecord();
            return *this;
        }
        SyncRecord& operator=(SyncRecord&&) = default;

        bool valid = false;
        bool rootCanvas = false;  // fitted to the screen as a root canvas
        bool gridActive = false;  // `grid` placed this rectangle
        bool canvas = false;      // on an object with a canvas below another: every ancestor matters
        std::uint64_t id = 0;     // changes whenever the record is made with another own rectangle
        Rect ownRect;             // the own rectangle it was made with
        std::uint64_t structure = 0;
        std::uint64_t hierarchy = 0;  // read only with `canvas`
        const SceneObject* parentObject = nullptr;
        std::uint64_t worldVersion = 0;  // of the own transform (moves on with any ancestor's too)
        const RectTransform* parent = nullptr;
        std::uint64_t parentId = 0;        // the parent's record this one was made in
        const GridLayout* grid = nullptr;  // the parent's grid, if it has one
        Rect parentRect;
        Vector2 screen;
    };

    // The last rectangle on the screen, good while the own rectangle and the transforms up the chain
    // (the world version) are the same. A copy of a rectangle has measured nothing yet.
    struct ScreenRect {
        ScreenRect() = default;
        ScreenRect(const ScreenRect&) {}
        ScreenRect& operator=(const ScreenRect&) {
            valid = false;
            return *this;
        }

        bool valid = false;
        std::uint64_t worldVersion = 0;
        Rect own;
        Rect onScreen;
    };

    bool upToDate() const;        // a sync now would change nothing and return m_sync.parentRect
    bool ownRecordHolds() const;  // upToDate() but for the parent's own record
    void record(const RectTransform* parent, const GridLayout* grid, bool gridActive, const Rect& parentRect,
                bool rootCanvas, bool hasCanvas) const;
    Rect sync(bool& upToDateAfter) const;  // sync(), also telling whether it is now up to date
    // The anchors, pivot, anchored position or size delta changed.
    void fieldsChanged() const;
    // What every setter does.
    void setField(Vector2 RectTransform::*field, Vector2 value);
    const RectTransform* parentRectTransform() const;
    GridLayout* parentGrid() const;
    Rect parentRect() const;
    Vector2 anchorReference(const Rect& parentRect) const;
    Rect sync() const;  // takes over transform moves, else writes the transform; returns the parent's rect
    // sync() in a known parent rectangle; false when it took a move of the transform over.
    bool syncWith(const Rect& parentRect) const;
    Rect ownRect(const Rect& parentRect) const;  // the own rectangle in that parent rectangle
    void writeTransform(const Rect& parentRect) const;
    void setLayout(const Rect& parentRect, Vector2 anchorMin, Vector2 anchorMax, Vector2 anchoredPosition,
                   Vector2 sizeDelta);

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    mutable Vector2 m_anchoredPosition;
    Vector2 m_sizeDelta{100, 100};
    mutable Vector2 m_lastWritten;  // local position this rectangle last gave its transform
    mutable bool m_written = false;
    mutable SyncRecord m_sync;
    mutable ScreenRect m_screenRect;
    mutable std::uint32_t m_changes = 0;  // counts changes of the fields above (a grid watches its cells')
    detail::CountedInUiStructureWhenFreed m_counted;
};

}  // namespace platform
