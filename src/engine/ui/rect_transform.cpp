// Canvases and rectangles: the canvas fits the screen, each rectangle follows its parent's and mirrors
// itself in its object's transform.
#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace platform {

// ---- Canvas ----

void Canvas::setReferenceResolution(Vector2 r) {
    m_referenceResolution = {std::max(1.0f, r.x), std::max(1.0f, r.y)};
    engine::UiSystem::markLayoutDirty(*this);
}

void Canvas::setMatchWidthOrHeight(float m) {
    m_match = Mathf::Clamp01(m);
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

void Canvas::fit() const {
    SceneObject* o = gameObject();
    RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr;
    if (!rt) return;
    const Vector2 screen = Input::screenSize();
    const float s = scaleFactor();
    rt->m_anchorMin = rt->m_anchorMax = {0, 0};
    rt->m_pivot = {0.5f, 0.5f};
    rt->m_sizeDelta = screen / s;
    Transform& t = o->transform();
    const Vector3 center{screen.x * 0.5f, screen.y * 0.5f, 0};
    const Vector3 scale{s, s, 1};
    if (!(t.position() == center)) t.setPosition(center);
    if (!(t.localScale() == scale)) t.setLocalScale(scale);
    const Vector3 local = t.localPosition();
    rt->m_anchoredPosition = {local.x, local.y};
    rt->m_lastWritten = rt->m_anchoredPosition;
    rt->m_written = true;
}

// ---- RectTransform ----

namespace {

RectTransform* parentRectTransform(const Component& c) {
    const SceneObject* o = c.gameObject();
    const SceneObject* p = o ? o->parent() : nullptr;
    return p ? p->getComponent<RectTransform>() : nullptr;
}

Vector2 lerp(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

}  // namespace

Rect RectTransform::parentRect() const {
    const RectTransform* p = parentRectTransform(*this);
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

Rect RectTransform::sync() const {
    SceneObject* o = gameObject();
    if (!o) return {};
    if (const Canvas* c = o->getComponent<Canvas>(); c && c->isRootCanvas()) {
        c->fit();
        return {};
    }
    // A grid parent places its children first (it guards against being re-entered while it does).
    if (SceneObject* p = o->parent())
        if (GridLayout* grid = p->getComponent<GridLayout>(); grid && grid->isActiveAndEnabled())
            grid->applyLayout();
    return syncWith(parentRect());
}

Rect RectTransform::layOut(const Rect& pr, bool rootCanvas) const {
    // The pass walks down from the root canvas, so the parent (and its grid) is already laid out.
    if (rootCanvas) {
        if (const Canvas* c = getComponent<Canvas>()) c->fit();
        return ownRect({});
    }
    return ownRect(syncWith(pr));
}

Rect RectTransform::syncWith(const Rect& pr) const {
    SceneObject* o = gameObject();
    if (!o) return pr;
    const Vector3 local = o->transform().localPosition();
    if (m_written && (local.x != m_lastWritten.x || local.y != m_lastWritten.y)) {
        // Moved through the transform since we last wrote it: that is the new anchored position.
        m_anchoredPosition = Vector2{local.x, local.y} - anchorReference(pr);
        m_lastWritten = {local.x, local.y};
        return pr;
    }
    writeTransform(pr);
    return pr;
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

void RectTransform::setAnchorMin(Vector2 a) {
    const Rect pr = sync();
    m_anchorMin = a;
    writeTransform(pr);
    engine::UiSystem::markLayoutDirty(*this);
}

void RectTransform::setAnchorMax(Vector2 a) {
    const Rect pr = sync();
    m_anchorMax = a;
    writeTransform(pr);
    engine::UiSystem::markLayoutDirty(*this);
}

void RectTransform::setPivot(Vector2 p) {
    const Rect pr = sync();
    m_pivot = p;
    writeTransform(pr);
    engine::UiSystem::markLayoutDirty(*this);
}

void RectTransform::setAnchoredPosition(Vector2 p) {
    const Rect pr = sync();
    m_anchoredPosition = p;
    writeTransform(pr);
    engine::UiSystem::markLayoutDirty(*this);
}

void RectTransform::setSizeDelta(Vector2 s) {
    const Rect pr = sync();
    m_sizeDelta = s;
    writeTransform(pr);
    engine::UiSystem::markLayoutDirty(*this);
}

void RectTransform::setLayout(const Rect& parentRect, Vector2 anchorMin, Vector2 anchorMax,
                              Vector2 anchoredPosition, Vector2 sizeDelta) {
    // Driven by a layout: whatever the transform says is overridden.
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
    const Vector3 corners[4] = {t.transformPoint({r.x, r.y, 0}), t.transformPoint({r.x + r.width, r.y, 0}),
                                t.transformPoint({r.x, r.y + r.height, 0}),
                                t.transformPoint({r.x + r.width, r.y + r.height, 0})};
    Vector2 lo{corners[0].x, corners[0].y}, hi = lo;
    for (const Vector3& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return Rect::MinMax(lo, hi);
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
