// The climb controller: once per frame it acts on what the climber's body recorded (finish, death,
// landing, fall), runs the death step, searches the stuck arrows for the next hold after every climb,
// turns the figure to face where it goes, and owns the timed climb sequences.
#pragma once

#include <string_view>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace game {

class Character;

/// Climb controller of one climber; sits next to its Character.
class CharacterObserver : public platform::ComponentOf<CharacterObserver> {
  public:
    static constexpr std::string_view TypeName = "CharacterObserver";

    /// The running hold-to-hold sequence (first climb, climb or wrong jump); none when idle.
    platform::RoutineHandle ClimbRoutine;

    /// Death step: stops every sequence, plays the fall, ends the game. Repeating it is harmless.
    void Die();
    /// Looks for the nearest stuck arrow above the hands and jumps to it; ends the game when none is
    /// left and every arrow was shot. (The frame update also ends it when the last arrow is refused.)
    void SearchFroNextArrow();
    /// Turns the figure round when `dest` lies on the side it does not face.
    void FixLookDirection(platform::Vector3 dest);
    /// Back to ready-on-the-ground with a frozen body.
    void OnReset();

    /// From the ground: run under the hold, jump up to it, hang.
    platform::Routine FirstClimb(platform::Vector3 pos);
    /// From hold to hold.
    platform::Routine Climb(platform::Vector3 pos);
    /// A leap toward a hold beyond reach, ending in a fall.
    platform::Routine WrongJump(platform::Vector3 pos);
    /// Up to the finish and the win.
    platform::Routine FinalClimb(platform::Vector3 pos);
    /// Keeps the hands' pivot on `point` until stopped.
    platform::Routine FixHandsPosition(platform::Vector3 point);

    /// The climber this controller drives.
    Character* climber() const { return character.get(); }
    /// Points the controller at its climber (design data does this through the registry).
    void setCharacter(Character* c) { character = c; }

    void onUpdate() override;

  private:
    friend struct CharacterObserverFields;
    platform::Ref<Character> character;

    // Every arrow shot, the last one done with, and nothing left under way that could still climb.
    bool outOfArrows() const;
    // Shared movement loop step test: the phase goes on while far from the target and not yet past it.
    bool keepsMoving(platform::Vector3 dir, platform::Vector3 initDir) const;
    void playJumpSound() const;
};

}  // namespace game
