#include "game/services/analytics_controller.h"

#include "platform/analytics.h"
#include "platform/registry.h"

namespace game {

namespace {
constexpr std::string_view Progression = "game";
}  // namespace

platform::Ref<AnalyticsController> AnalyticsController::instance;

void AnalyticsController::onAwake() {
    if (!instance) {
        instance = this;
        platform::AnalyticsService::current().initialize();
    } else if (instance.get() != this) {
        scene()->destroy(gameObject());
    }
}

void AnalyticsController::onDisable() {
    EndGameEvent();
}

// Quitting switches every component off; when the process ends without tearing the scene down the
// disable hook would not come, so the session is closed here too (the second call sends nothing).
void AnalyticsController::onApplicationQuit() {
    EndGameEvent();
}

void AnalyticsController::StartGameEvent() {
    if (gameIsStarted) return;
    platform::AnalyticsService::current().addProgressionEvent(platform::ProgressionStatus::Start,
                                                              Progression);
    gameIsStarted = true;
}

void AnalyticsController::EndGameEvent() {
    if (!gameIsStarted) return;
    platform::AnalyticsService::current().addProgressionEvent(platform::ProgressionStatus::Complete,
                                                              Progression);
    gameIsStarted = false;
}

HF_REGISTER_COMPONENT(AnalyticsController, [](auto& t) {
    t.state("gameIsStarted", &AnalyticsController::gameIsStarted);
    t.op("StartGameEvent", &AnalyticsController::StartGameEvent);
    t.op("EndGameEvent", &AnalyticsController::EndGameEvent);
});

}  // namespace game
