// An arrow glancing off metal: a clang on a decoration source (kept apart from the game's sounds, in
// turn rather than at random, silent with the sound switch off, never in a slot of the sound
// controller), sparks and a ricochet streak shown once, and the arrow's own reaction left as it was.
// And how loud the lava's rumble is for a gap between the lava and the hands.
#include <gtest/gtest.h>

#include <cmath>

#include "game/crossbow/arrow.h"
#include "game/feedback/arrow_effects.h"
#include "game/feedback/decoration_sounds.h"
#include "game/feedback/sound_controller.h"
#include "game/services/service_fixture.h"
#include "game/session/app_data.h"
#include "game/session/constants.h"
#include "platform/bezier_path.h"
#include "platform/physics.h"
#include "platform/random.h"

using game::Arrow;
using game::ArrowEffects;
using game::DecorationSounds;
using platform::AudioClip;
using platform::AudioClipRef;
using platform::SceneObject;
using platform::Vector3;

namespace {

AudioClipRef clipOf(const std::string& name) {
    AudioClip c;
    c.name = name;
    c.setSamples(std::vector<float>(4410, 0.0f));
    return std::make_shared<const AudioClip>(std::move(c));
}

class DecorationSoundsTest : public testsupport::ServiceFixture {
  protected:
    void SetUp() override {
        game::AppData::setSound(1.0f);
        sounds = spawn<DecorationSounds>("Decoration Sounds", [](DecorationSounds& d) {
            d.metalHits = {clipOf("clang0"), clipOf("clang1")};
        });
        sounds->effects = sounds->gameObject()->addComponent<platform::AudioSource>();
        sounds->onAwake();  // marks the source it was given as decoration
        controller = spawn<game::SoundController>("Sound Controller", [](game::SoundController& s) {
            s.limitAudioCount = true;
            s.maxAudioCount = 1;
            s.jumpSounds = {clipOf("jump")};
            s.arrowThrow = {clipOf("throw")};
        });
        controller->OneShotAudioSourse = controller->gameObject()->addComponent<platform::AudioSource>();
        plate = scene().createObject("Plate");
        plate->setTag(std::string(game::Constants::MetalTag));
        plate->transform().setPosition({0, 5, 6});
        plateCollider = plate->addComponent<platform::BoxCollider>();
    }

    // A flying arrow (a path of its own) with its sparks and ricochet on a child at its tip.
    Arrow* flyingArrow(Vector3 at) {
        SceneObject* o = scene().createObject("Arrow");
        o->transform().setPosition(at);
        auto* arrow = o->addComponent<Arrow>();
        arrow->rb = o->addComponent<platform::Rigidbody>();
        arrow->rb->setUseGravity(false);
        arrow->lifetime = 100;
        SceneObject* tip = scene().createObject("Sparks", o);
        auto* fx = o->addComponent<ArrowEffects>();
        fx->arrow = arrow;
        fx->sparks = tip->addComponent<platform::ParticleSystem>();
        fx->ricochet = tip->addComponent<platform::Tracer>();
        rt->runFrame();
        arrow->path = platform::BezierPath::create(scene(), "Arrow Path");
        return arrow;
    }
    static const platform::ParticleSystem& sparksOf(Arrow* a) {
        return *a->gameObject()->findChild("Sparks")->getComponent<platform::ParticleSystem>();
    }
    static const platform::Tracer& ricochetOf(Arrow* a) {
        return *a->gameObject()->findChild("Sparks")->getComponent<platform::Tracer>();
    }
    static std::vector<std::string> clangs() {
        std::vector<std::string> out;
        for (const auto& e : recorded("decorationSound", "playOneShot")) out.push_back(e.fields["clip"]);
        return out;
    }

    DecorationSounds* sounds = nullptr;
    game::SoundController* controller = nullptr;
    SceneObject* plate = nullptr;
    platform::Collider* plateCollider = nullptr;
};

TEST_F(DecorationSoundsTest, AGlanceClangsAndShowsSparksAndARicochetOnceAndLeavesTheArrowAsItWas) {
    platform::Random::setSeed(7);
    const float firstDraw = platform::Random::value();
    platform::Random::setSeed(7);

    Arrow* arrow = flyingArrow({-0.4f, 4.8f, 5.5f});
    arrow->onTriggerEnter(*plateCollider);
    // The arrow's own reaction: landed, no path, falling free on the layer the climber ignores.
    EXPECT_TRUE(arrow->hasLanded);
    EXPECT_EQ(arrow->path.get(), nullptr);
    EXPECT_FALSE(arrow->rb->isKinematic());
    EXPECT_TRUE(arrow->rb->useGravity());
    EXPECT_EQ(arrow->gameObject()->layer(), game::Constants::IgnorePlayerLayer);

    EXPECT_EQ(clangs(), std::vector<std::string>{"clang0"});
    EXPECT_TRUE(recorded("sound").empty()) << "nothing among the game's own sounds";
    EXPECT_EQ(sparksOf(arrow).playCount(), 1);
    const platform::Tracer& streak = ricochetOf(arrow);
    EXPECT_EQ(streak.launchCount(), 1);
    EXPECT_LT(streak.direction().z, 0.0f) << "back off the plate's face";
    EXPECT_LT(streak.direction().x, 0.0f) << "out past the edge nearer the hit";

    // A second touch of the landed arrow changes nothing, on screen or heard.
    arrow->onTriggerEnter(*plateCollider);
    EXPECT_EQ(clangs().size(), 1u);
    EXPECT_EQ(sparksOf(arrow).playCount(), 1);

    // The next glance takes the next clang; still no random number was drawn.
    rt->runFrame();
    flyingArrow({0.5f, 5.2f, 5.5f})->onTriggerEnter(*plateCollider);
    EXPECT_EQ(clangs(), (std::vector<std::string>{"clang0", "clang1"}));
    EXPECT_EQ(platform::Random::value(), firstDraw);

    // The controller's one slot is still free for the game's own effect.
    controller->PlaySound(controller->jumpSounds);
    EXPECT_EQ(recorded("sound", "playOneShot").size(), 1u);
}

TEST_F(DecorationSoundsTest, WithTheSoundSwitchOffAGlanceIsSeenButNotHeard) {
    game::AppData::setSound(-1.0f);
    Arrow* arrow = flyingArrow({0, 5, 5.5f});
    arrow->onTriggerEnter(*plateCollider);
    EXPECT_TRUE(clangs().empty());
    EXPECT_EQ(sparksOf(arrow).playCount(), 1);
    EXPECT_EQ(ricochetOf(arrow).launchCount(), 1);
}

TEST_F(DecorationSoundsTest, TheRumbleSwellsAsTheLavaNearsTheHands) {
    sounds->rumbleVolume = 0.8f;
    sounds->rumbleNear = 1.0f;
    sounds->rumbleFar = 8.0f;
    EXPECT_FLOAT_EQ(sounds->rumbleVolumeAt(-2.0f), 0.8f) << "the hands in the lava";
    EXPECT_FLOAT_EQ(sounds->rumbleVolumeAt(1.0f), 0.8f);
    EXPECT_FLOAT_EQ(sounds->rumbleVolumeAt(8.0f), 0.0f);
    EXPECT_FLOAT_EQ(sounds->rumbleVolumeAt(30.0f), 0.0f);
    float last = 0.0f;
    for (float gap = 7.5f; gap >= 1.0f; gap -= 0.5f) {
        const float v = sounds->rumbleVolumeAt(gap);
        EXPECT_GT(v, last) << gap;
        last = v;
    }
}

TEST(RicochetDirection, GoesOnAlongThePlateBackOffItsFaceAndOutPastTheNearerEdge) {
    const Vector3 up = ArrowEffects::ricochetDirection({0.3f, 0.4f, 0.87f}, {1, 5.6f, 5.5f}, {0, 5, 6});
    EXPECT_NEAR(up.magnitude(), 1.0f, 1e-5f);
    EXPECT_LT(up.z, 0.0f);
    EXPECT_GT(up.x, 0.0f);
    EXPECT_GT(up.y, 0.0f);
    // Struck near the left edge by an arrow flying right: still on to the right, but less than from
    // the middle.
    const Vector3 middle = ArrowEffects::ricochetDirection({0.4f, 0, 0.9f}, {0, 5, 5.5f}, {0, 5, 6});
    const Vector3 edge = ArrowEffects::ricochetDirection({0.4f, 0, 0.9f}, {-0.8f, 5, 5.5f}, {0, 5, 6});
    EXPECT_GT(edge.x, 0.0f);
    EXPECT_LT(edge.x, middle.x);
}

}  // namespace
