// Starts the analytics service and reports the one progression, "game": a start when StartGameEvent
// is called, a complete when the component is switched off after such a start.
#pragma once

#include "platform/handle.h"
#include "platform/scene.h"

namespace game {

/// Progression events that always alternate start, complete, start, ...
class AnalyticsController : public platform::ComponentOf<AnalyticsController> {
  public:
    static constexpr std::string_view TypeName = "AnalyticsController";

    /// The controller (the first one created).
    static platform::Ref<AnalyticsController> instance;

    /// A start event has been sent and no complete event since.
    bool gameIsStarted = false;

    /// Sends the start event unless one is outstanding.
    void StartGameEvent();
    /// Sends the complete event if a start is outstanding.
    void EndGameEvent();

    void onAwake() override;
    void onDisable() override;
    void onApplicationQuit() override;
};

}  // namespace game
