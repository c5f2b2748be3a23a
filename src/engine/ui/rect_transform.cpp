// Canvases and rectangles: the canvas fits the screen, each rectangle follows its parent's and mirrors
// itself in its object's transform.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/scene/scene_internal.h"
#include "engine/ui/ui_system.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace platform {

namespace {

// Bit for bit: a cached result stands only for exactly the same inputs (0 and -0 differ).
bool identical(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool identical(Vector2 a, Vector2 b) {
    return identical(a.x, b.x) && identical(a.y, b.y);
}
bool identical(const Rect& a, const Rect& b) {
    return identical(a.x, b.x) && identical(a.y, b.y) && identical(a.width, b.width) &&
           identical(a.height, b.height);
}

std::uint64_t s_lastSyncRecord = 0;  // ids of sync records, never reused

}  // namespace

// ---- Canvas ----

void Canvas::setReferenceResolution(Vector2 r) {
    m_referenceResolution = {std::max(1.0f, r.x), std::max(1.0f, r.y)};
    detail::UiStructure::changed();
    engine::UiSystem::markLayoutDirty(*this);
}

void Canvas::setMatchWidthOrHeight(float m) {
    m_match = Mathf::Clamp01(m);
    detail::UiStructure::changed();
    engine::UiSystem::markLayoutDirty(*this);
}

float Canvas::scaleFactor() const {
    const Vector2 screen = Input::screenSize();
    if (screen.x <= 0 || screen.y <= 0) return 1;
    const float logW = std::log2(screen.x / m_referenceResolution.x);
    const float logH = std::log2(screen.y / m_referenceResolution.y);
    return std::exp2(logW + (logH - logW) * m_match);
}

RectTransform* Canvas::rectTransform() const {
    return getComponent<RectTransform>();
}

bool Canvas::isRootCanvas() const {
    const SceneObject* o = gameObject();
    for (const SceneObject* p = o ? o->parent() : nullptr; p; p = p->parent())
        if (p->getComponent<Canvas>()) return false;
    return o != nullptr;
}

void Canvas::onAwake() {
    SceneObject* o = gameObject();
    if (!o) return;
    if (!o->getComponent<RectTransform>()) o->addComponent<RectTransform>();
    engine::UiSystem::of(o->scene()).add(*this);
}

void Canvas::onDestroy() {
    detail::UiStructure::changed();  // the rectangles below are no longer on it
}

void Canvas::fit() const {
    SceneObject* o = gameObject();
    RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr;
    if (!rt) return;
    const Vector2 screen = Input::screenSize();
    const float s = scaleFactor();
    const Vector2 size = screen / s;
    Transform& t = o->transform();
    const Vector3 center{screen.x * 0.5f, screen.y * 0.5f, 0};
    const Vector3 scale{s, s, 1};
    if (!(t.position() == center)) t.setPosition(center);
    if (!(t.localScale() == scale)) t.setLocalScale(scale);
    const Vector3 local = t.localPosition();
    const Vector2 anchored{local.x, local.y};
    if (!(identical(rt->m_anchorMin, {0, 0}) && identical(rt->m_anchorMax, {0, 0}) &&
          identical(rt->m_pivot, {0.5f, 0.5f}) && identical(rt->m_sizeDelta, size) &&
          identical(rt->m_anchoredPosition, anchored)))
        rt->fieldsChanged();
    rt->m_anchorMin = rt->m_anchorMax = {0, 0};
    rt->m_pivot = {0.5f, 0.5f};
    rt->m_sizeDelta = size;
    rt->m_anchoredPosition = anchored;
    rt->m_lastWritten = rt->m_anchoredPosition;
    rt->m_written = true;
}

bool Canvas::fitted() const {
    const SceneObject* o = gameObject();
    if (!o) return false;
    const Vector2 screen = Input::screenSize();
    const float s = scaleFactor();
    const Transform& t = o->transform();
    return t.position() == Vector3{screen.x * 0.5f, screen.y * 0.5f, 0} && t.localScale() == Vector3{s, s, 1};
}

// ---- RectTransform ----

namespace {

Vector2 lerp(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

}  // namespace

const RectTransform* RectTransform::parentRectTransform() const {
    const SceneObject* o = gameObject();
    const SceneObject* p = o ? o->parent() : nullptr;
    return p ? p->getComponent<RectTransform>() : nullptr;
}

GridLayout* RectTransform::parentGrid() const {
    const SceneObject* o = gameObject();
    const SceneObject* p = o ? o->parent() : nullptr;
    return p ? p->getComponent<GridLayout>() : nullptr;
}

Rect RectTransform::parentRect() const {
    const RectTransform* p = parentRectTransform();
    return p ? p->rect() : Rect{};
}

Vector2 RectTransform::anchorReference(const Rect& pr) const {
    const Vector2 lo = lerp(pr.min(), pr.max(), m_anchorMin);
    const Vector2 hi = lerp(pr.min(), pr.max(), m_anchorMax);
    return lerp(lo, hi, m_pivot);
}

Rect RectTransform::ownRect(const Rect& pr) const {
    const Vector2 size =
        Vector2{(m_anchorMax.x - m_anchorMin.x) * pr.width, (m_anchorMax.y - m_anchorMin.y) * pr.height} +
        m_sizeDelta;
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const {
    return ownRect(sync());
}

// A sync reads: which canvases and grids exist and how they are set up (the structure count), the
// parent (and, for a canvas, every ancestor: the hierarchy version), the own transform and its
// ancestors' (the world version), the screen for a root canvas, and the parent's rectangle and
// grid, which must be up to date themselves.
bool RectTransform::ownRecordHolds() const {
    const SyncRecord& r = m_sync;
    if (!r.valid || r.structure != detail::UiStructure::version()) return false;
    const SceneObject* o = gameObject();
    if (!o || o->transform().worldVersion() != r.worldVersion) return false;
    const Scene& scene = o->scene();
    // While destruction is under way a component may be gone before its count moves on.
    if (engine::componentsDestroyedSinceClean(scene) || o->parent() != r.parentObject) return false;
    // Whether a canvas is the root one depends on all its ancestors.
    if (r.canvas && engine::hierarchyVersion(scene) != r.hierarchy) return false;
    if (r.rootCanvas) return identical(Input::screenSize(), r.screen);
    if (r.grid && (!r.grid->isAlive() || r.grid->isActiveAndEnabled() != r.gridActive)) return false;
    if (r.parent) return r.parent->isAlive() && r.parent->m_sync.id == r.parentId;
    // Laid out on its own: still so while the parent has no rectangle.
    const SceneObject* p = o->parent();
    return !p || !p->getComponent<RectTransform>();
}

bool RectTransform::upToDate() const {
    if (!ownRecordHolds()) return false;
    const SyncRecord& r = m_sync;
    if (!r.parent) return true;
    const bool parentUpToDate = r.parent->upToDate();
    return r.gridActive ? r.grid->placementHolds(parentUpToDate) : parentUpToDate;
}

void RectTransform::record(const RectTransform* parent, const GridLayout* grid, bool gridActive,
                           const Rect& parentRect, bool rootCanvas, bool hasCanvas) const {
    const SceneObject* o = gameObject();
    SyncRecord& r = m_sync;
    r.valid = o != nullptr;
    if (!o) return;
    // The rectangles below read only the own rectangle: the same one keeps their records.
    const Rect own = ownRect(parentRect);
    if (r.id == 0 || !identical(own, r.ownRect)) r.id = ++s_lastSyncRecord;
    r.ownRect = own;
    r.rootCanvas = rootCanvas;
    r.gridActive = gridActive;
    r.structure = detail::UiStructure::version();
    r.canvas = hasCanvas && o->parent();
    r.hierarchy = engine::hierarchyVersion(o->scene());
    r.parentObject = o->parent();
    r.worldVersion = o->transform().worldVersion();
    r.parent = parent;
    r.parentId = parent ? parent->m_sync.id : 0;
    r.grid = grid;
    r.parentRect = parentRect;
    r.screen = Input::screenSize();
}

void RectTransform::fieldsChanged() const {
    m_sync.valid = false;
    ++m_changes;
}

Rect RectTransform::sync() const {
    bool upToDateAfter = false;
    return sync(upToDateAfter);
}

Rect RectTransform::sync(bool& upToDateAfter) const {
    upToDateAfter = upToDate();
    if (upToDateAfter) return m_sync.parentRect;
    SceneObject* o = gameObject();
    if (!o) return {};
    const Canvas* c = o->getComponent<Canvas>();
    if (c && c->isRootCanvas()) {
        c->fit();
        upToDateAfter = c->fitted();
        if (upToDateAfter) record(nullptr, nullptr, false, {}, true, true);
        return {};
    }
    // A grid parent places its children first (it guards against being re-entered while it does).
    GridLayout* grid = parentGrid();
    const bool gridActive = grid && grid->isActiveAndEnabled();
    if (gridActive) grid->applyLayout();
    const RectTransform* parent = parentRectTransform();
    bool parentUpToDate = true;
    const Rect pr = parent ? parent->ownRect(parent->sync(parentUpToDate)) : Rect{};
    upToDateAfter = syncWith(pr) && parentUpToDate && (!gridActive || grid->placementHolds(parentUpToDate));
    if (upToDateAfter) record(parent, grid, gridActive, pr, false, c != nullptr);
    return pr;
}

Rect RectTransform::layOut(const Rect& pr, bool rootCanvas, const RectTransform* parent,
                           const GridLayout* parentGrid, bool parentUpToDate, bool& upToDateAfter) const {
    // The pass walks down from the root canvas, so the parent (and its grid) is already laid out.
    if (rootCanvas) {
        upToDateAfter = ownRecordHolds() && m_sync.rootCanvas;
        if (upToDateAfter) return ownRect({});
        if (const Canvas* c = getComponent<Canvas>()) {
            c->fit();
            upToDateAfter = c->fitted();
            if (upToDateAfter) record(nullptr, nullptr, false, {}, true, true);
        }
        return ownRect({});
    }
    // Kept or recorded only when the handed rectangle is the parent's own, as a sync would find it.
    const bool gridActive = parentGrid && parentGrid->isActiveAndEnabled();
    const bool inParent = parent ? parentUpToDate && identical(parent->ownRect(parent->m_sync.parentRect), pr)
                                 : identical(pr, Rect{});
    const auto placed = [&] { return !gridActive || parentGrid->placementHolds(parentUpToDate); };
    if (inParent && ownRecordHolds() && !m_sync.rootCanvas && m_sync.parent == parent &&
        m_sync.gridActive == gridActive && identical(m_sync.parentRect, pr) && placed()) {
        upToDateAfter = true;
        return ownRect(pr);
    }
    upToDateAfter = syncWith(pr) && inParent && placed();
    if (upToDateAfter) record(parent, parentGrid, gridActive, pr, false, getComponent<Canvas>() != nullptr);
    return ownRect(pr);
}

bool RectTransform::syncWith(const Rect& pr) const {
    SceneObject* o = gameObject();
    if (!o) return false;
    const Vector3 local = o->transform().localPosition();
    if (m_written && (local.x != m_lastWritten.x || local.y != m_lastWritten.y)) {
        // Moved through the transform since we last wrote it: that is the new anchored position.
        m_anchoredPosition = Vector2{local.x, local.y} - anchorReference(pr);
        m_lastWritten = {local.x, local.y};
        fieldsChanged();
        return false;
    }
    writeTransform(pr);
    return true;
}

void RectTransform::writeTransform(const Rect& pr) const {
    SceneObject* o = gameObject();
    if (!o) return;
    const Vector2 target = anchorReference(pr) + m_anchoredPosition;
    Transform& t = o->transform();
    const Vector3 local = t.localPosition();
    if (local.x != target.x || local.y != target.y) t.setLocalPosition({target.x, target.y, local.z});
    m_lastWritten = target;
    m_written = true;
}

Vector2 RectTransform::anchoredPosition() const {
    sync();
    return m_anchoredPosition;
}

void RectTransform::setField(Vector2 RectTransform::*field, Vector2 value) {
    bool wasUpToDate = false;
    const Rect pr = sync(wasUpToDate);
    const bool changed = !identical(this->*field, value);
    if (changed) fieldsChanged();
    this->*field = value;
    writeTransform(pr);
    // Up to date again in the same parent: what the record read stays as it was (a root canvas is
    // fitted again instead).
    const SyncRecord& r = m_sync;
    if (changed && wasUpToDate && !r.rootCanvas) record(r.parent, r.grid, r.gridActive, pr, false, r.canvas);
    engine::UiSystem::markLayoutDirty(*this);
}

void RectTransform::setAnchorMin(Vector2 a) {
    setField(&RectTransform::m_anchorMin, a);
}

void RectTransform::setAnchorMax(Vector2 a) {
    setField(&RectTransform::m_anchorMax, a);
}

void RectTransform::setPivot(Vector2 p) {
    setField(&RectTransform::m_pivot, p);
}

void RectTransform::setAnchoredPosition(Vector2 p) {
    setField(&RectTransform::m_anchoredPosition, p);
}

void RectTransform::setSizeDelta(Vector2 s) {
    setField(&RectTransform::m_sizeDelta, s);
}

void RectTransform::setLayout(const Rect& parentRect, Vector2 anchorMin, Vector2 anchorMax,
                              Vector2 anchoredPosition, Vector2 sizeDelta) {
    // Driven by a layout: whatever the transform says is overridden.
    if (!(identical(m_anchorMin, anchorMin) && identical(m_anchorMax, anchorMax) &&
          identical(m_anchoredPosition, anchoredPosition) && identical(m_sizeDelta, sizeDelta)))
        fieldsChanged();
    m_anchorMin = anchorMin;
    m_anchorMax = anchorMax;
    m_anchoredPosition = anchoredPosition;
    m_sizeDelta = sizeDelta;
    writeTransform(parentRect);
}

Rect RectTransform::worldRect() const {
    const Rect r = rect();  // brings this rectangle and its ancestors up to date
    const SceneObject* o = gameObject();
    if (!o) return r;
    const Transform& t = o->transform();
    ScreenRect& memo = m_screenRect;
    if (memo.valid && memo.worldVersion == t.worldVersion() && identical(memo.own, r)) return memo.onScreen;
    const Vector3 corners[4] = {t.transformPoint({r.x, r.y, 0}), t.transformPoint({r.x + r.width, r.y, 0}),
                                t.transformPoint({r.x, r.y + r.height, 0}),
                                t.transformPoint({r.x + r.width, r.y + r.height, 0})};
    Vector2 lo{corners[0].x, corners[0].y}, hi = lo;
    for (const Vector3& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    memo.valid = true;
    memo.worldVersion = t.worldVersion();
    memo.own = r;
    memo.onScreen = Rect::MinMax(lo, hi);
    return memo.onScreen;
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (const SceneObject* o = gameObject(); o; o = o->parent())
        if (Canvas* c = o->getComponent<Canvas>()) found = c;
    return found;
}

void RectTransform::onAwake() {
    sync();
    engine::UiSystem::markLayoutDirty(*this);
}

void RectTransform::onEnable() {
    engine::UiSystem::markLayoutDirty(*this);
}

void RectTransform::onDisable() {
    engine::UiSystem::markLayoutDirty(*this);
}

}  // namespace platform
