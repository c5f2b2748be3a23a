// Particle effects as the game drives them: play, stop, move, main duration and emission rate.
// Without a window only the state is kept; drawing belongs to the desktop renderer.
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

}  // namespace platform
