#include "engine/services/desktop/analytics_desktop.h"

#include <fstream>

#include <fmt/format.h>

#include "engine/services/store/save_dir.h"
#include "platform/log.h"
#include "platform/notifications.h"

namespace engine {

void DesktopAnalyticsService::initialize() {
    append({{"event", "initialize"}});
}

void DesktopAnalyticsService::addProgressionEvent(platform::ProgressionStatus status,
                                                  std::string_view progression) {
    append({{"event", "progression"},
            {"status", std::string(platform::progressionStatusName(status))},
            {"progression", std::string(progression)}});
}

void DesktopAnalyticsService::append(nlohmann::json line) {
    line["time"] = platform::LocalClock::current().now().toString();
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    (void)createPrivateFile(file());  // the player's own: 0600 when made here; a failure shows below
    std::ofstream out(file(), std::ios::app);
    out << line.dump() << '\n';
    if (!out && !m_warned) {
        // Once: a full disk must not flood the log with one line per event.
        m_warned = true;
        platform::Log::warning(
            fmt::format("[analytics] {}: cannot be written; events are dropped", file().string()));
    }
}

}  // namespace engine
