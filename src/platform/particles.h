// Particle effects as the game drives them: play, stop, move, main duration and emission rate; and
// tracers, streaks that fly off a point. Without a window only the state is kept; drawing belongs to the
// desktop renderer.
#pragma once

#include <string_view>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

/// A particle effect on a scene object.
class ParticleSystem : public ComponentOf<ParticleSystem> {
  public:
    static constexpr std::string_view TypeName = "ParticleSystem";

    /// Starts (or restarts) the effect from time 0.
    void play();
    /// Starts it as decoration: the same picture, but not among the run's recorded events, since a
    /// decoration changes nothing the game decides.
    void playAsDecoration();
    /// Stops emitting; the effect reads as not playing at once.
    void stop();
    /// True from play until stop, or until the main duration ran out on an effect that does not loop.
    bool isPlaying() const { return m_playing; }
    /// Moves the effect's object to a world position.
    void setPosition(Vector3 worldPosition);

    /// Main duration in seconds: one emission cycle.
    float duration() const { return m_duration; }
    /// Sets the main duration (negative values count as 0).
    void setDuration(float seconds);
    /// Whether the effect starts a new cycle when its duration ends.
    bool loop() const { return m_loop; }
    /// Sets whether the effect loops.
    void setLoop(bool loop) { m_loop = loop; }
    /// Whether the effect starts playing when it is created on an active object.
    bool playOnAwake() const { return m_playOnAwake; }
    /// Sets whether the effect plays when created.
    void setPlayOnAwake(bool play) { m_playOnAwake = play; }
    /// Constant emission rate over time, particles per second.
    float emissionRateOverTime() const { return m_emissionRate; }
    /// Sets the constant emission rate over time (negative values count as 0).
    void setEmissionRateOverTime(float perSecond);

    /// Game seconds since the last play, within the current cycle of a looping effect.
    float time() const { return m_time; }
    /// How many times play was called.
    int playCount() const { return m_playCount; }

    /// Plays when asked to on creation.
    void onAwake() override;
    /// Advances the effect's clock by the frame's game time.
    void onUpdate() override;

  private:
    float m_duration = 5.0f;
    bool m_loop = true;
    bool m_playOnAwake = false;
    float m_emissionRate = 10.0f;
    bool m_playing = false;
    float m_time = 0.0f;
    int m_playCount = 0;
};

/// A bright streak that flies off from a point and fades, its tail trailing behind its head: an arrow
/// glancing off metal. Decoration only: launching it is not among the run's recorded events.
class Tracer : public ComponentOf<Tracer> {
  public:
    /// Registered type name.
    static constexpr std::string_view TypeName = "Tracer";

    float speed = 10.0f;                    ///< metres per second of the head at launch
    float gravity = -9.0f;                  ///< metres per second squared pulling the head (up is positive)
    float life = 0.35f;                     ///< seconds from launch until it is gone
    float length = 1.2f;                    ///< metres of tail behind the head, along its path
    float width = 0.06f;                    ///< half width in metres
    Color color{1.0f, 0.92f, 0.65f, 1.0f};  ///< at the head; the tail and the end of its life fade out

    /// Starts it at a world point along a world direction (normalised here; a zero one goes up).
    void launch(Vector3 from, Vector3 direction);
    /// True from launch until `life` seconds of game time have passed.
    bool isFlying() const { return m_flying; }
    /// Game seconds since the last launch.
    float age() const { return m_age; }
    /// How many times it was launched.
    int launchCount() const { return m_launches; }
    /// Where it was launched from and the way it went.
    Vector3 origin() const { return m_origin; }
    Vector3 direction() const { return m_direction; }
    /// Where the head is (or was, or will be) `seconds` after the launch.
    Vector3 pointAt(float seconds) const;

    /// Advances its clock by the frame's game time.
    void onUpdate() override;

  private:
    bool m_flying = false;
    float m_age = 0.0f;
    int m_launches = 0;
    Vector3 m_origin, m_direction{0, 1, 0};
};

}  // namespace platform
