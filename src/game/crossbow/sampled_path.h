// The aim's path walked in equal steps once for every reader, until the aim moves.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bezier_path.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace game {

/// The aim's path sampled in equal steps, kept while the path's shape stays the same: the readers of a
/// frame (the dots, the landing marker's forecast), and those of the frames after until the aim moves,
/// share one sampling. Every point is the one the path itself gives for that distance.
class SampledPath {
  public:
    SampledPath() = default;
    /// A copy starts with nothing sampled (its owner's copy has a path of its own).
    SampledPath(const SampledPath&) {}
    SampledPath& operator=(const SampledPath&) {
        m_path = nullptr;
        return *this;
    }

    /// Samples `path` every `step` metres (at least a centimetre) from now on; starts over when the path,
    /// its shape or the step changed.
    void follow(const platform::BezierPath& path, float step);
    const platform::BezierPath& path() const { return *m_path.get(); }
    float length() const { return m_length; }
    float step() const { return m_step; }
    /// Distance of the start of step k from the path's start (steps added up one by one, as a walk does).
    float stepStart(std::size_t k);
    /// The point at the start of step k, held at the path's end.
    platform::Vector3 stepPoint(std::size_t k);
    /// A box that holds the path along `count` steps from step k (from the path's table: no point of it
    /// worked out).
    void stepsBounds(std::size_t k, std::size_t count, platform::Vector3& lo, platform::Vector3& hi);
    /// Where the path passes the depth `z` (the path's end when it never does).
    platform::Vector3 pointAtDepth(float z);
    /// The box that holds the whole path (its control points' box: a Bezier curve stays inside it).
    void bounds(platform::Vector3& lo, platform::Vector3& hi) const {
        lo = m_lo;
        hi = m_hi;
    }

  private:
    void extendTo(std::size_t k);

    platform::Ref<platform::BezierPath> m_path;  // reads as gone with the path, unlike its address
    std::uint64_t m_revision = 0;
    float m_step = 0;
    float m_length = 0;
    std::vector<float> m_starts;
    std::vector<platform::Vector3> m_points;
    std::vector<bool> m_known;  // which step points were worked out
    std::size_t m_place = 0;    // where the last step point was found in the path's table
    std::size_t m_boundsPlace = 0;
    platform::Vector3 m_lo, m_hi;
    bool m_hasDepth = false;
    float m_depth = 0;
    platform::Vector3 m_atDepth;
};

}  // namespace game
