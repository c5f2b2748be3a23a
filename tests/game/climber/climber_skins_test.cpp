// The shipped climber skins: every one is a complete climber whose clips raise the events the climb
// sequences wait for.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/data/errors.h"
#include "engine/data/loader.h"
#include "engine/scene/runtime.h"
#include "game/climber/character.h"
#include "game/climber/character_animation_callbacks.h"
#include "game/climber/character_collision_callback.h"
#include "game/climber/character_observer.h"
#include "game/session/constants.h"

namespace testgame {
namespace {

using namespace platform;
using namespace game;

TEST(ClimberSkinsTest, EachSkinIsACompleteClimber) {
    engine::Runtime rt;
    engine::DataErrors errors;
    // The templates looked up below come from this load into the runtime's scene, so a load error
    // ends the test here with the loader's own text instead of failing later on a null skin.
    auto loaded = engine::loadData(HOLDFAST_DATA_DIR, rt.scene(), errors, {false});
    ASSERT_TRUE(errors.empty()) << errors.text();

    for (const char* name : {"Climber Scout", "Climber Mason", "Climber Lumberjack"}) {
        // Tags each failure in this pass with the skin's name. The ASSERT checks return from the
        // whole test, so a missing skin also leaves the later ones unchecked, while EXPECT
        // failures let the loop go on.
        SCOPED_TRACE(name);
        SceneObject* skin = rt.scene().findTemplate(name);
        ASSERT_NE(skin, nullptr);
        auto* ch = skin->getComponent<Character>();
        ASSERT_NE(ch, nullptr);
        ASSERT_TRUE(ch->leftHand && ch->rightHand && ch->rb && ch->animator && ch->HangParticle);
        ASSERT_NE(ch->observer.get(), nullptr);
        // The link has to run both ways: an observer wired to another climber would pass the null
        // check above and fail here.
        EXPECT_EQ(ch->observer->climber(), ch);
        EXPECT_TRUE(ch->rb->isKinematic());
        EXPECT_FALSE(ch->rb->useGravity());
        EXPECT_LT(ch->minJumpDistance, ch->maxJumpDistance);
        EXPECT_GT(ch->SequenceStopEpsilon, 0.0f);
        EXPECT_TRUE(skin->compareTag(Constants::PlayerTag));
        // Contacts reach the climber through triggers (the children's report to it); one small solid
        // sole under the body only keeps a falling climber from sinking through the ground.
        int solid = 0;
        for (Collider* col : skin->getComponentsInChildren<Collider>(true)) {
            if (!col->isTrigger()) {
                ++solid;
                // The sole must sit on a child object that has no collision callback, so touching
                // the ground with it is not reported as a contact.
                EXPECT_NE(col->gameObject(), skin);
                EXPECT_EQ(col->gameObject()->getComponent<CharacterCollisionCallback>(), nullptr);
            } else if (col->gameObject() != skin) {
                // The skin's own trigger is exempt, since the search also returns colliders on the
                // root.
                EXPECT_NE(col->gameObject()->getComponent<CharacterCollisionCallback>(), nullptr);
            }
        }
        EXPECT_EQ(solid, 1);

        Animator& anim = *ch->animator;
        EXPECT_NE(anim.gameObject()->getComponent<CharacterAnimationCallbacks>(), nullptr);
        for (std::string_view p :
             {Constants::RunCharacterAnimTrigger, Constants::FallCharacterAnimTrigger,
              Constants::ClimbCharacterAnimTrigger, Constants::JumpCharacterAnimTrigger,
              Constants::VictoryCharacterAnimTrigger, Constants::ResetCharacterAnimTrigger,
              Constants::OnGroundCharacterAnimBool})
            EXPECT_TRUE(anim.hasParameter(p)) << p;
        // A set, so an event raised by several clips counts once. The comparison below then fails
        // both for a missing event and for an extra one.
        std::set<std::string> events;
        for (const AnimatorState& s : anim.controller()->states)
            for (const AnimationEvent& e : s.clip.events) events.insert(e.operation);
        EXPECT_EQ(events, (std::set<std::string>{"PullUpDone", "ClimbEnded", "StandUpEnded", "GameOver"}));
        EXPECT_TRUE(anim.controller()->validate().empty());
    }
}

}  // namespace
}  // namespace testgame
