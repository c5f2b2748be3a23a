/*
 * Keeps the local position, rotation and scale as the source of truth and the world values as a
 * cache worked out on demand. Local setters store a value and mark this transform and its subtree
 * dirty; world setters convert through the parent and then use the local setters. World getters
 * call refreshWorld(), which reads the parent's getters and so refreshes dirty ancestors first.
 */
#include "platform/scene.h"

namespace platform {

void Transform::markWorldDirty() {
    renewVersion();
    spreadDirty();
}

// Relies on a dirty transform having only dirty descendants, which lets the walk stop early.
// refreshWorld() upholds this: cleaning a child cleans its ancestors too.
void Transform::spreadDirty() {
    m_worldDirty = true;
    if (m_watchers) ++s_watchedChanges;
    for (SceneObject* c : m_owner->m_children) {
        Transform& t = c->m_transform;
        // Below a dirty transform all is dirty already: only watched objects still need counting.
        if (!t.m_worldDirty || t.m_watchedBelow) t.spreadDirty();
    }
}

void Transform::addWatcher() {
    ++m_watchers;
    // Flags the whole chain up to the root, this transform included, so that spreadDirty() still
    // walks down to it through transforms that are already dirty.
    for (SceneObject* o = m_owner; o; o = o->m_parent) o->m_transform.m_watchedBelow = true;
}

void Transform::removeWatcher() {
    HF_ASSERT(m_watchers > 0);
    --m_watchers;
}

void Transform::refreshWorld() const {
    if (!m_worldDirty) return;
    if (const SceneObject* p = m_owner->m_parent) {
        const Transform& pt = p->m_transform;
        // transformPoint() works from local values up the chain, so this needs no clean parent
        // cache; the rotation() and lossyScale() calls below do refresh the parent.
        m_worldPosition = pt.transformPoint(m_localPosition);
        m_worldRotation = (pt.rotation() * m_localRotation).normalized();
        // Multiplied per axis without regard to rotation, so under a rotated, unevenly scaled
        // parent it only approximates the true scale.
        m_lossyScale = Vector3::Scale(pt.lossyScale(), m_localScale);
    } else {
        m_worldPosition = m_localPosition;
        m_worldRotation = m_localRotation;
        m_lossyScale = m_localScale;
    }
    m_worldDirty = false;
}

void Transform::setLocalPosition(Vector3 p) {
    m_localPosition = p;
    markWorldDirty();
}

void Transform::setLocalRotation(Quaternion q) {
    m_localRotation = q.normalized();
    markWorldDirty();
}

void Transform::setLocalScale(Vector3 s) {
    m_localScale = s;
    markWorldDirty();
}

Vector3 Transform::position() const {
    refreshWorld();
    return m_worldPosition;
}

void Transform::setPosition(Vector3 p) {
    const SceneObject* parent = m_owner->m_parent;
    setLocalPosition(parent ? parent->m_transform.inverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    refreshWorld();
    return m_worldRotation;
}

void Transform::setRotation(Quaternion q) {
    const SceneObject* parent = m_owner->m_parent;
    // Undoes the parent's rotation first: with the parent at 90 degrees about Y, a wanted 120
    // about Y is stored as 30.
    setLocalRotation(parent ? Quaternion::Inverse(parent->m_transform.rotation()) * q : q);
}

void Transform::setPositionAndRotation(Vector3 p, Quaternion q) {
    setPosition(p);
    setRotation(q);
}

Vector3 Transform::lossyScale() const {
    refreshWorld();
    return m_lossyScale;
}

void Transform::rotate(Vector3 eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; rotateWorld() multiplies on the
    // left to turn about the world's.
    setLocalRotation(m_localRotation * Quaternion::Euler(eulerDegrees));
}

void Transform::rotateWorld(Vector3 eulerDegrees) {
    setRotation(Quaternion::Euler(eulerDegrees) * rotation());
}

void Transform::lookAt(Vector3 worldPoint, Vector3 worldUp) {
    const Vector3 dir = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::LookRotation(dir, worldUp));
}

Vector3 Transform::transformPoint(Vector3 localPoint) const {
    // Exact under any hierarchy: apply this level's scale, rotation and offset, then the parent's.
    const Vector3 inParent = m_localPosition + m_localRotation * Vector3::Scale(m_localScale, localPoint);
    const SceneObject* parent = m_owner->m_parent;
    return parent ? parent->m_transform.transformPoint(inParent) : inParent;
}

Vector3 Transform::inverseTransformPoint(Vector3 worldPoint) const {
    const SceneObject* parent = m_owner->m_parent;
    const Vector3 inParent = parent ? parent->m_transform.inverseTransformPoint(worldPoint) : worldPoint;
    const Vector3 unrotated = Quaternion::Inverse(m_localRotation) * (inParent - m_localPosition);
    // An axis scaled to zero has no inverse and gives 0 instead of infinity or NaN. Otherwise, at
    // offset 10 and scale 2 without rotation, 14 maps back to (14 - 10) / 2 = 2.
    auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return {safeDiv(unrotated.x, m_localScale.x), safeDiv(unrotated.y, m_localScale.y),
            safeDiv(unrotated.z, m_localScale.z)};
}

Transform* Transform::parent() const {
    SceneObject* p = m_owner->m_parent;
    return p ? &p->m_transform : nullptr;
}

std::size_t Transform::childCount() const {
    return m_owner->m_children.size();
}

Transform& Transform::child(std::size_t index) const {
    HF_ASSERT(index < m_owner->m_children.size());
    return m_owner->m_children[index]->m_transform;
}

}  // namespace platform
