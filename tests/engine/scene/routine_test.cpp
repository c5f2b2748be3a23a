// Timed routines: every wait, stopping from inside and ending with the owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_internal.h"
#include "platform/time.h"

using namespace platform;

namespace {

// Checks when timed routines resume and when they end, by running real frames and reading what the
// routine bodies recorded. A routine runs up to its first unfinished wait inside the start call;
// later frames resume it. The bodies live on one component that keeps a log, a flag and a step
// counter, while a second component supplies a body that another component owns, to separate the
// lifetime of a body's object from that of its owner. The expected frame numbers rest on a step of
// 1/60 s per frame.
class Host : public ComponentOf<Host> {
  public:
    static constexpr std::string_view TypeName = "Host";
    std::vector<std::string> log;
    bool flag = false;
    int steps = 0;
    RoutineHandle self;

    // Name is taken by value so that the suspended routine holds its own copy for the closing log
    // line. A kind outside 0 to 4 waits for nothing and logs both lines at once.
    Routine Waits(std::string name, int kind, float seconds = 0) {
        log.push_back(name + ":begin@" + std::to_string(Time::frameCount()));
        switch (kind) {
            case 0:
                co_await NextFrame{};
                break;
            case 1:
                co_await EndOfFrame{};
                break;
            case 2:
                co_await WaitSeconds{seconds};
                break;
            case 3:
                co_await WaitRealSeconds{seconds};
                break;
            case 4:
                co_await WaitUntil{[this] { return flag; }};
                break;
        }
        log.push_back(name + ":end@" + std::to_string(Time::frameCount()));
    }

    Routine Forever() {
        for (;;) {
            ++steps;
            co_await NextFrame{};
        }
    }

    // Started from outside, this adds 2 to steps: stopping does not cut the running step short, it
    // only prevents the next resume.
    Routine StopsItsOwner() {
        ++steps;
        stopAllRoutines();
        ++steps;  // still runs: up to the next wait
        co_await NextFrame{};
        ++steps;  // never
    }

    Routine DestroysItsObject() {
        ++steps;
        gameObject()->scene().destroy(gameObject());
        co_await NextFrame{};
        ++steps;  // never: the owner is gone at the end of the frame
    }
};

// A component whose routine runs on another component and outlives its own object.
class Visitor : public ComponentOf<Visitor> {
  public:
    static constexpr std::string_view TypeName = "Visitor";
    int counter = 41;
    Ref<SceneObject> mine;
    // The results are static because the component is already destroyed when the routine writes
    // them and the test reads them.
    static inline bool sawFieldAfterDestroy = false;
    static inline bool sawAbsentObject = false;

    // With the start before frame 1, the first wait ends in frame 1 and the second in frame 2. The
    // object is destroyed at the end of frame 1, so the checks run after it has gone.
    Routine Visit() {
        co_await NextFrame{};
        co_await NextFrame{};
        sawFieldAfterDestroy = counter == 41;
        sawAbsentObject = gameObject() == nullptr && !mine;
    }
};

class RoutineTest : public ::testing::Test {
  protected:
    // The order of these members matters: the scene comes from the runtime and the host from the
    // scene, and members are initialised in the order they are declared.
    engine::Runtime rt;
    Scene& scene = rt.scene();
    Host* host = scene.createObject("host")->addComponent<Host>();
};

TEST_F(RoutineTest, EachWaitResumesWhenItShould) {
    rt.runFrame();  // frame 1
    host->startRoutine(host->Waits("next", 0));
    host->startRoutine(host->Waits("eof", 1));
    host->startRoutine(host->Waits("sec", 2, 0.5f));
    host->startRoutine(host->Waits("real", 3, 0.25f));
    host->startRoutine(host->Waits("until", 4));
    rt.runFrame();     // frame 2: end of frame passes at once
    rt.runFrames(13);  // frame 15: 0.25 s of real time since frame 1
    host->flag = true;
    rt.runFrames(20);  // frame 35
    // At 60 frames a second 0.25 s is 15 frames and 0.5 s is 30, so waits begun in frame 1 end in
    // frames 16 and 31. The flag is set after frame 15, so its wait passes in frame 16, behind the
    // real-time one that was started earlier.
    const std::vector<std::string> expected{
        "next:begin@1",  "eof:begin@1",  "sec:begin@1", "real:begin@1",
        "until:begin@1", "next:end@2",   "eof:end@2",  // started between frames: the next frame's end
        "real:end@16",   "until:end@16", "sec:end@31"};
    EXPECT_EQ(host->log, expected);
}

TEST_F(RoutineTest, UntilAndFinishedPassAtOnceWhenAlreadyTrue) {
    host->flag = true;
    bool passed = false;
    // State is passed as parameters, not captured: a coroutine copies its parameters into its
    // frame, whereas captures stay in the lambda object, which may be gone by the time the routine
    // resumes.
    auto check = [](Host* h, bool* out) -> Routine {
        co_await WaitUntil{[h] { return h->flag; }};
        RoutineHandle done = h->startRoutine([]() -> Routine { co_return; }());
        EXPECT_FALSE(done.running());
        co_await WaitRoutine{done};
        *out = true;
    };
    host->startRoutine(check(host, &passed));
    EXPECT_TRUE(passed) << "both waits pass inside the start call";
}

TEST_F(RoutineTest, WaitForAnotherRoutine) {
    RoutineHandle inner = host->startRoutine(host->Waits("inner", 2, 0.1f));
    bool after = false;
    auto outer = [](RoutineHandle h, bool* out) -> Routine {
        co_await WaitRoutine{h};
        *out = true;
    };
    host->startRoutine(outer(inner, &after));
    // The inner wait of 0.1 s takes six frames, so after five neither routine has finished.
    rt.runFrames(5);
    EXPECT_FALSE(after);
    rt.runFrame();  // the inner one ends first in this pass, then the outer one sees it
    EXPECT_FALSE(inner.running());
    EXPECT_TRUE(after);
}

TEST_F(RoutineTest, StoppingAllRoutinesOfItsOwnerFinishesTheCurrentStep) {
    RoutineHandle other = host->startRoutine(host->Forever());
    RoutineHandle self = host->startRoutine(host->StopsItsOwner());
    // One step from the endless routine's start, and two from the routine that stops everything.
    EXPECT_EQ(host->steps, 1 + 2);
    EXPECT_FALSE(self.running());
    EXPECT_FALSE(other.running());
    rt.runFrames(3);
    EXPECT_EQ(host->steps, 3) << "neither is resumed again";
}

TEST_F(RoutineTest, StoppedRoutineIsNeverResumed) {
    RoutineHandle h = host->startRoutine(host->Forever());
    rt.runFrames(2);
    // One step inside the start call plus one for each of the two frames.
    EXPECT_EQ(host->steps, 3);
    host->stopRoutine(h);
    rt.runFrames(2);
    EXPECT_EQ(host->steps, 3);
}

TEST_F(RoutineTest, RoutinesEndWhenTheirObjectIsMadeInactive) {
    RoutineHandle h = host->startRoutine(host->Forever());
    rt.runFrame();
    // Switching the object off ends the routine immediately, and switching it on again does not
    // bring it back: steps stays at 2, one from the start and one from the single frame.
    host->gameObject()->setActive(false);
    EXPECT_FALSE(h.running());
    host->gameObject()->setActive(true);
    rt.runFrames(2);
    EXPECT_EQ(host->steps, 2);
}

TEST_F(RoutineTest, DestroyingTheOwnerFromInsideIsSafe) {
    RoutineHandle h = host->startRoutine(host->DestroysItsObject());
    // The host pointer must not be used once the frames have run, so the outcome is read through
    // this reference and the routine handle.
    Ref<Host> ref(host);
    rt.runFrames(3);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, DestroyingAComponentEndsOnlyItsOwnRoutinesLaterOnesToo) {
    // The bystander never started a routine: destroying it leaves the host's running.
    SceneObject* bystander = scene.createObject("bystander");
    bystander->addComponent<Host>();
    RoutineHandle first = host->startRoutine(host->Waits("first", 0));
    rt.runFrames(2);
    EXPECT_FALSE(first.running());
    RoutineHandle later = host->startRoutine(host->Forever());
    scene.destroy(bystander);
    rt.runFrames(2);
    EXPECT_TRUE(later.running());
    EXPECT_EQ(host->steps, 3);
    // Its first routine long finished, the host still has the later one ended with it.
    scene.destroy(host->gameObject());
    rt.runFrames(2);
    EXPECT_FALSE(later.running());
    EXPECT_EQ(host->steps, 3);
}

TEST_F(RoutineTest, DestroyedComponentStaysReadableForARoutineRunningElsewhere) {
    SceneObject* doomed = scene.createObject("doomed");
    auto* visitor = doomed->addComponent<Visitor>();
    visitor->mine = doomed;
    // The routine's body is the visitor's, but the host owns it.
    RoutineHandle h = host->startRoutine(visitor->Visit());
    Ref<Visitor> visitorRef(visitor);
    scene.destroy(doomed);
    rt.runFrame();  // destroyed at the end of this frame; storage kept by the routine
    EXPECT_FALSE(visitorRef);
    rt.runFrames(2);
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(Visitor::sawFieldAfterDestroy);
    EXPECT_TRUE(Visitor::sawAbsentObject);
}

TEST_F(RoutineTest, TimeScaleSlowsGameSecondsButNotRealSeconds) {
    Time::setTimeScale(0.5f);
    host->startRoutine(host->Waits("sec", 2, 0.5f));
    host->startRoutine(host->Waits("real", 3, 0.5f));
    rt.runFrames(70);
    // Entries 0 and 1 are the two begin lines. Half a second is 30 frames of real time, but at
    // half speed each frame adds only 1/120 s of game time, which makes 60 frames.
    EXPECT_EQ(host->log[2], "real:end@30");
    EXPECT_EQ(host->log[3], "sec:end@60");
}

}  // namespace
