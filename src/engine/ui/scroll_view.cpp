// Scroll views: normalised positions, clamped content, drags and the glide after a drag.
#include <cmath>

#include "platform/time.h"
#include "platform/ui.h"

namespace platform {

namespace {

float& axisOf(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float axisOf(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// Screen pixels per content unit along an axis (the scales of the content's parents).
float unitScale(const RectTransform& content, int axis) {
    // An anchored position is measured in the parent's space, so the parent's scale counts and the
    // content's own does not.
    const Transform* parent = content.transform() ? content.transform()->parent() : nullptr;
    const Vector3 s = parent ? parent->lossyScale() : Vector3::one();
    return axis == 0 ? s.x : s.y;
}

}  // namespace

Rect ScrollView::viewRect() const {
    if (const RectTransform* v = m_viewport.get()) return v->worldRect();
    if (const RectTransform* own = getComponent<RectTransform>()) return own->worldRect();
    return {};
}

void ScrollView::setInertia(bool on) {
    m_inertia = on;
    // Otherwise turning inertia on again would resume an old glide.
    if (!on) m_velocity = {};
}

// 0 when the lower edges of content and view meet, 1 when the upper ones do. A view from 0 to 100
// over content from -50 to 250 hides 200, giving 50 / 200 = 0.25.
float ScrollView::axisPosition(int axis) const {
    const RectTransform* c = m_content.get();
    if (!c) return 0;
    const Rect view = viewRect();
    const Rect content = c->worldRect();
    const float hidden = axisOf(content.size(), axis) - axisOf(view.size(), axis);
    // Content as large as the view has nothing to scroll, and dividing by hidden would blow up.
    if (std::abs(hidden) < 1e-4f) return 0;
    return (axisOf(view.min(), axis) - axisOf(content.min(), axis)) / hidden;
}

void ScrollView::setAxisPosition(int axis, float value) {
    RectTransform* c = m_content.get();
    if (!c) return;
    // NaN counts as 0 so that it cannot reach the content's position.
    value = std::isnan(value) ? 0.0f : Mathf::Clamp01(value);
    const Rect view = viewRect();
    const Rect content = c->worldRect();
    const float hidden = axisOf(content.size(), axis) - axisOf(view.size(), axis);
    const float wantedMin = axisOf(view.min(), axis) - value * hidden;
    const float scale = unitScale(*c, axis);
    if (std::abs(scale) < 1e-6f) return;
    Vector2 p = c->anchoredPosition();
    // Pixels become content units: a 30 pixel shift at scale 2 adds 15.
    axisOf(p, axis) += (wantedMin - axisOf(content.min(), axis)) / scale;
    moveContent(p);
}

float ScrollView::horizontalNormalizedPosition() const {
    return axisPosition(0);
}
void ScrollView::setHorizontalNormalizedPosition(float value) {
    setAxisPosition(0, value);
}
float ScrollView::verticalNormalizedPosition() const {
    return axisPosition(1);
}
void ScrollView::setVerticalNormalizedPosition(float value) {
    setAxisPosition(1, value);
}

void ScrollView::setNormalizedPosition(Vector2 p) {
    setAxisPosition(0, p.x);
    setAxisPosition(1, p.y);
}

bool ScrollView::moveContent(Vector2 target) {
    RectTransform* c = m_content.get();
    if (!c) return false;
    const Vector2 before = c->anchoredPosition();
    // Placed unclamped first, because the clamp below measures the world rectangle at the target.
    c->setAnchoredPosition(target);
    // Clamp the scrolled axes: a larger content covers the view, a smaller one stays inside it.
    const Rect view = viewRect();
    const Rect content = c->worldRect();
    Vector2 p = target;
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !m_horizontal : !m_vertical) continue;
        const float vMin = axisOf(view.min(), axis), vMax = axisOf(view.max(), axis);
        const float cMin = axisOf(content.min(), axis), cMax = axisOf(content.max(), axis);
        const bool larger = cMax - cMin >= vMax - vMin;
        float offset = 0;
        // Larger content must leave no gap: over a view from 0 to 100, content from 20 to 320
        // shifts by -20. Smaller content must not stick out: -10 to 30 shifts by 10.
        if (larger ? cMin > vMin : cMin < vMin)
            offset = vMin - cMin;
        else if (larger ? cMax < vMax : cMax > vMax)
            offset = vMax - cMax;
        const float scale = unitScale(*c, axis);
        if (offset != 0 && std::abs(scale) > 1e-6f) axisOf(p, axis) += offset / scale;
    }
    if (!(p.x == target.x && p.y == target.y)) c->setAnchoredPosition(p);
    // Compared after clamping, so pushing against an edge fires no event.
    const bool moved = !(p.x == before.x && p.y == before.y);
    if (moved) onValueChanged.invoke();
    return moved;
}

void ScrollView::beginDrag(Vector2 pointer) {
    RectTransform* c = m_content.get();
    if (!c) return;
    m_dragging = true;
    m_dragStartPointer = pointer;
    m_dragStartContent = c->anchoredPosition();
    m_previousContent = m_dragStartContent;
    m_velocity = {};
    onBeginDrag.invoke();
}

void ScrollView::dragTo(Vector2 pointer) {
    RectTransform* c = m_content.get();
    if (!m_dragging || !c) return;
    const Vector2 delta = pointer - m_dragStartPointer;
    Vector2 p = c->anchoredPosition();
    const float sx = unitScale(*c, 0), sy = unitScale(*c, 1);
    // Measured from the start of the drag, not the last pointer: after overshooting an edge, the
    // pointer must come back as far before the content moves again.
    if (m_horizontal && std::abs(sx) > 1e-6f) p.x = m_dragStartContent.x + delta.x / sx;
    if (m_vertical && std::abs(sy) > 1e-6f) p.y = m_dragStartContent.y + delta.y / sy;
    moveContent(p);
    onDrag.invoke();
}

void ScrollView::endDrag() {
    // Also returns here after onDisable, which drops the drag without onEndDrag.
    if (!m_dragging) return;
    m_dragging = false;
    if (!m_inertia) m_velocity = {};
    onEndDrag.invoke();
}

void ScrollView::onLateUpdate() {
    RectTransform* c = m_content.get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    const Vector2 pos = c->anchoredPosition();
    if (m_dragging) {
        // Follow the finger's speed, smoothed over about a tenth of a second.
        if (m_inertia && dt > 0) {
            // Holding still gives 0, so pausing before release wears the glide down.
            const Vector2 now = (pos - m_previousContent) / dt;
            // At 60 frames a second k is about 0.17; from 0.1 s on it is capped at 1, so it cannot
            // overshoot the measured speed.
            const float k = std::min(1.0f, dt * 10);
            m_velocity = m_velocity + (now - m_velocity) * k;
        }
    } else if (m_inertia && dt > 0 && (m_velocity.x != 0 || m_velocity.y != 0)) {
        // The rate is the share of speed kept per second, so two steps of 0.5 s slow the glide as
        // much as one of 1 s.
        const float keep = std::pow(m_decelerationRate, dt);
        Vector2 target = pos;
        for (int axis = 0; axis < 2; ++axis) {
            float& v = axisOf(m_velocity, axis);
            v *= keep;
            // Below 1 unit a second the axis stops, since decay alone would take long to reach 0.
            if (std::abs(v) < 1 || (axis == 0 ? !m_horizontal : !m_vertical)) v = 0;
            axisOf(target, axis) += v * dt;
        }
        moveContent(target);
        const Vector2 after = c->anchoredPosition();
        // The glide stops on an axis where it ran into the edge.
        if (after.x != target.x) m_velocity.x = 0;
        if (after.y != target.y) m_velocity.y = 0;
    } else {
        moveContent(pos);  // the content or the view may have been resized
    }
    // Taken after the clamp, so the next sample counts only movement made since this frame's.
    m_previousContent = c->anchoredPosition();
}

void ScrollView::onDisable() {
    m_dragging = false;
    m_velocity = {};
}

}  // namespace platform
