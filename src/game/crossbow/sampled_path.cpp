/*
 * Keeps one lazily filled walk along a curve, so that a step's point is worked out when a reader
 * first asks for it and reused after that. follow must come first, because the accessors
 * dereference the followed path without a check. The step starts, step points and depth answer
 * belong to one path, shape revision and step size, and are dropped together when one of these
 * changes.
 */
#include "game/crossbow/sampled_path.h"

#include <algorithm>

namespace game {

void SampledPath::follow(const platform::BezierPath& path, float step) {
    // Keeps every step positive, since a walk that advances until the path's length would never
    // end on a zero step. The clamped value is also the one compared, so 0 and 0.005 both count as
    // 0.01.
    step = std::max(step, 0.01f);
    const std::uint64_t revision = path.shapeRevision();
    if (m_path.get() == &path && m_revision == revision && m_step == step) return;
    m_path = const_cast<platform::BezierPath*>(&path);
    m_revision = revision;
    m_step = step;
    m_length = path.length();
    m_starts.assign(1, 0.0f);
    m_points.clear();
    m_known.clear();
    m_place = m_boundsPlace = 0;
    m_hasDepth = false;
    const platform::Transform* pose = path.transform();
    for (std::size_t i = 0; i < path.pointCount(); ++i) {
        const platform::Vector3 p = pose ? pose->transformPoint(path.controlPoint(i)) : path.controlPoint(i);
        if (i == 0) m_lo = m_hi = p;
        m_lo = {std::min(m_lo.x, p.x), std::min(m_lo.y, p.y), std::min(m_lo.z, p.z)};
        m_hi = {std::max(m_hi.x, p.x), std::max(m_hi.y, p.y), std::max(m_hi.z, p.z)};
    }
}

void SampledPath::extendTo(std::size_t k) {
    while (m_starts.size() <= k) m_starts.push_back(m_starts.back() + m_step);
}

float SampledPath::stepStart(std::size_t k) {
    extendTo(k);
    return m_starts[k];
}

platform::Vector3 SampledPath::stepPoint(std::size_t k) {
    extendTo(k);
    if (m_points.size() <= k) {
        m_points.resize(k + 1);
        m_known.resize(k + 1, false);
    }
    // Growing the list leaves gaps: asking for step 8 first leaves steps 0 to 7 unknown, not
    // computed.
    if (!m_known[k]) {
        m_points[k] = m_path.get()->pointAtDistance(std::min(m_starts[k], m_length), m_place);
        m_known[k] = true;
    }
    return m_points[k];
}

void SampledPath::stepsBounds(std::size_t k, std::size_t count, platform::Vector3& lo,
                              platform::Vector3& hi) {
    extendTo(k + count);
    m_path.get()->boundsBetween(m_starts[k], std::min(m_starts[k + count], m_length), lo, hi, m_boundsPlace);
}

platform::Vector3 SampledPath::pointAtDepth(float z) {
    if (m_hasDepth && m_depth == z) return m_atDepth;
    const platform::BezierPath& path = *m_path.get();
    float lo = 0, hi = m_length;
    if (path.pointAtDistance(hi).z < z) {
        m_atDepth = path.pointAtDistance(hi);
    } else {
        // Halves the range 30 times, assuming z rises along the path; hi stays on the side at or
        // past z.
        for (int i = 0; i < 30; ++i) {
            const float mid = (lo + hi) * 0.5f;
            (path.pointAtDistance(mid).z < z ? lo : hi) = mid;
        }
        m_atDepth = path.pointAtDistance(hi);
    }
    m_hasDepth = true;
    m_depth = z;
    return m_atDepth;
}

}  // namespace game
