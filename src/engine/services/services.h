// The one place that chooses the back ends of the platform services: recording ones for tests and
// headless runs, desktop ones for the window game.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/desktop/ads_desktop.h"
#include "engine/services/desktop/analytics_desktop.h"
#include "engine/services/desktop/java_bridge_desktop.h"
#include "engine/services/desktop/notifications_desktop.h"
#include "engine/services/desktop/remote_config_desktop.h"
#include "engine/services/desktop/social_desktop.h"
#include "engine/services/recording/ads_recording.h"
#include "engine/services/recording/analytics_recording.h"
#include "engine/services/recording/audio_recording.h"
#include "engine/services/recording/java_bridge_recording.h"
#include "engine/services/recording/notifications_recording.h"
#include "engine/services/recording/remote_config_recording.h"
#include "engine/services/recording/social_recording.h"

namespace engine {

/// Every recording back end; each records its calls in the EventRecorder.
struct RecordingServices {
    RecordingAudioOutput audio;                  ///< "sound"
    RecordingAdsService ads;                     ///< "ads"
    RecordingRemoteConfig remote;                ///< "remote"
    RecordingNotificationService notifications;  ///< "notification"
    RecordingClock clock;                        ///< not recorded (read at every schedule)
    RecordingAnalyticsService analytics;         ///< "analytics"
    RecordingSocialSdk social;                   ///< "social"
    RecordingJavaBridge java;                    ///< "java" and "haptic"
};

/// Every desktop back end, writing under the save folder.
struct DesktopServices {
    /// Back ends keeping their files in `saveDir`.
    explicit DesktopServices(const std::filesystem::path& saveDir)
        : notifications(saveDir), analytics(saveDir) {}

    RecordingAudioOutput audio;                ///< replaced by the mixer output when the window has one
    DesktopAdsService ads;                     ///< house ads the window draws
    DesktopRemoteConfig remote;                ///< remote-config.json plus --remote
    DesktopNotificationService notifications;  ///< notifications.json
    SystemClock clock;                         ///< the system's local time
    DesktopAnalyticsService analytics;         ///< analytics.jsonl
    DesktopSocialSdk social;                   ///< logged
    DesktopJavaBridge java;                    ///< emulated Android, controller rumble
};

/// Installs and owns the back ends the platform services answer through.
class Services {
  public:
    /// Fresh recording back ends with nothing loaded, ready or delivered (tests; set them up as needed).
    static RecordingServices& installRecording();
    /// Recording back ends set up as a headless run of the game sees them: remote values from
    /// remote-config.json in the save folder and the --remote overrides, house-ad load times, a clock
    /// starting at RecordingClock::DefaultStart.
    static RecordingServices& installHeadless();
    /// The desktop back ends, keeping their files in the save folder.
    static DesktopServices& installDesktop();
    /// Points the platform services at a recording set the caller owns and keeps alive (tests that
    /// keep one set across several runtimes install it into each).
    static void useRecording(RecordingServices& services);
    /// Removes every installed back end (the platform then answers from a built-in recording set).
    static void uninstall();

    /// Folder of remote-config.json, notifications.json and analytics.jsonl (default: the working folder).
    static void setSaveDir(std::filesystem::path dir);
    /// The save folder.
    static const std::filesystem::path& saveDir();
    /// Adds a --remote KEY=VALUE override (applied at install, and at once to installed back ends);
    /// false with a log line when the text is not KEY=VALUE.
    static bool addRemoteOverride(std::string_view keyEqualsValue);
    /// Forgets every override.
    static void clearRemoteOverrides();

    /// The installed recording back ends, or null.
    static RecordingServices* recording();
    /// The installed desktop back ends, or null.
    static DesktopServices* desktop();
};

}  // namespace engine
