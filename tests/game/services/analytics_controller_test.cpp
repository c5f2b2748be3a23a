// Analytics: one initialisation, and start and complete progression events that always alternate.
#include <gtest/gtest.h>

#include "game/services/analytics_controller.h"
#include "game/services/service_fixture.h"

using game::AnalyticsController;

namespace {

// Runs an AnalyticsController through short scripts of steps and compares the statuses that
// reached the recording analytics service. The rule under test is that a start is followed by
// exactly one complete before another start may be sent, whether the game ends, the component is
// disabled or destroyed, or the application quits. A second test checks that a duplicate
// controller adds nothing to the first one's initialisation.
class AnalyticsTest : public testsupport::ServiceFixture {
  protected:
    // Reduces each progression to its status name in sending order, and checks on the way that it
    // was filed under "game".
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& p : services.analytics.progressions()) {
            EXPECT_EQ(p.progression, "game");
            out.emplace_back(platform::progressionStatusName(p.status));
        }
        return out;
    }
};

TEST_F(AnalyticsTest, StartsAndCompletesAlternate) {
    enum Step { Start, End, Disable, Enable, Quit, Destroy };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> sent;
    };
    // In the third row, Start sends "start", Disable closes it with "complete", Enable sends
    // nothing and the next Start opens a new pair. Repeated starts or ends add nothing.
    const Case cases[] = {
        {"disable without a start", {Disable}, {}},
        {"two starts", {Start, Start}, {"start"}},
        {"start, disable, start", {Start, Disable, Enable, Start}, {"start", "complete", "start"}},
        {"end twice", {Start, End, End}, {"start", "complete"}},
        {"quit after a start", {Start, Quit}, {"start", "complete"}},
        {"destroyed after a start", {Start, Destroy}, {"start", "complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Has to follow restart(): the old controller's last hooks run in there and still find
        // this service, and "two starts" leaves a start open. Assigning in place keeps the
        // installed service object the same.
        services.analytics = {};
        AnalyticsController* a = spawn<AnalyticsController>("Analytics");
        for (Step s : c.steps) {
            switch (s) {
                case Start:
                    a->StartGameEvent();
                    break;
                case End:
                    a->EndGameEvent();
                    break;
                case Disable:
                    a->setEnabled(false);
                    break;
                case Enable:
                    a->setEnabled(true);
                    break;
                case Quit:
                    rt->applicationQuit();
                    break;
                case Destroy:
                    // Destruction is carried out at the end of the frame, so a frame must run
                    // before the result is read. The controller pointer is dead afterwards, which
                    // is why Destroy is the last step of its row.
                    scene().destroy(a->gameObject());
                    rt->runFrame();
                    break;
            }
        }
        EXPECT_EQ(sent(), c.sent);
    }
}

TEST_F(AnalyticsTest, FirstControllerInitialisesOnceAndADuplicateGoesSilently) {
    AnalyticsController* first = spawn<AnalyticsController>("Analytics");
    // Drops whatever the first controller logged, so the empty log checked later speaks for the
    // duplicate alone.
    logs.clear();
    AnalyticsController* second = spawn<AnalyticsController>("Analytics2");
    platform::Ref<platform::SceneObject> secondObject = second->gameObject();
    rt->runFrame();
    EXPECT_EQ(services.analytics.initializeCount(), 1);
    EXPECT_FALSE(secondObject) << "destroyed at the end of the frame";
    EXPECT_EQ(AnalyticsController::instance.get(), first);
    EXPECT_TRUE(logs.lines().empty());
    // The full list holds a single call, so the duplicate neither initialised again nor sent a
    // progression on its way out.
    EXPECT_EQ(calls("analytics"), (std::vector<std::string>{"initialize"}));
}

}  // namespace
