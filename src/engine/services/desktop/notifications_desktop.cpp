/*
 * Holds a schedule of local notifications in two lists, pending and delivered, and mirrors both to
 * a JSON file. No timer runs: the public calls that read or change the lists first run
 * deliverDue(), which moves entries whose time has come, by the current local clock, from one list
 * to the other. The constructor loads the file; scheduling, cancelling and clearing rewrite it
 * whole. Plain queries do not save, so a move they cause stays in memory until the next such call.
 */
#include "engine/services/desktop/notifications_desktop.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/services/recording/notifications_recording.h"
#include "engine/services/store/save_dir.h"
#include "platform/log.h"

namespace engine {

namespace {

void log(const std::string& text) {
    platform::Log::info("[notifications] " + text);
}

// Rejects an entry only when it is not an object or its "when" is missing or does not parse, and
// one rejected entry makes load() give up the whole file. Other fields are lenient: text of the
// wrong type becomes empty, a badge that is not an integer becomes 0, and userInfo values that are
// not booleans are dropped.
std::optional<DesktopNotificationService::Entry> entryFromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    DesktopNotificationService::Entry e;
    auto when = j.contains("when") && j["when"].is_string()
                    ? platform::LocalDateTime::parse(j["when"].get<std::string>())
                    : std::nullopt;
    if (!when) return std::nullopt;
    e.when = *when;
    auto text = [&](const char* key) {
        return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
    };
    e.notification.title = text("title");
    e.notification.subtitle = text("subtitle");
    e.notification.body = text("body");
    e.notification.categoryId = text("category");
    e.notification.badge = j.contains("badge") && j["badge"].is_number_integer() ? j["badge"].get<int>() : 0;
    if (j.contains("userInfo") && j["userInfo"].is_object())
        for (const auto& [k, v] : j["userInfo"].items())
            if (v.is_boolean()) e.notification.userInfo[k] = v.get<bool>();
    return e;
}

// The keys notificationJson() writes must match those entryFromJson() reads. A text key that
// differed would come back empty after a restart, without a warning.
nlohmann::json entryJson(const DesktopNotificationService::Entry& e) {
    nlohmann::json j = notificationJson(e.notification);
    j["when"] = e.when.toString();
    return j;
}

}  // namespace

DesktopNotificationService::DesktopNotificationService(std::filesystem::path folder)
    : m_folder(std::move(folder)) {
    load();
}

// Only sets the flag the two isInitialized queries return. The schedule is already loaded by the
// constructor, and scheduling does not check the flag.
void DesktopNotificationService::initializeRuntime() {
    m_initialized = true;
    log("runtime initialised");
}

void DesktopNotificationService::scheduleLocalNotification(const platform::LocalDateTime& when,
                                                           const platform::LocalNotification& n) {
    // Runs before the new entry is added, so an entry scheduled for a time already past is saved
    // as pending and moves at the next call that delivers.
    deliverDue();
    m_pending.push_back({when, n});
    // The stable sort keeps entries due in the same second in the order they were scheduled.
    std::stable_sort(m_pending.begin(), m_pending.end(), [](const Entry& a, const Entry& b) {
        return a.when.toEpochSeconds() < b.when.toEpochSeconds();
    });
    save();
    log(fmt::format("scheduled \"{}\" for {} (badge {})", n.title, when.toString(), n.badge));
}

void DesktopNotificationService::cancelAllPendingLocalNotifications() {
    // Entries already due count as shown and must survive the cancel. At 12:00, with entries for
    // 11:59 and 12:05, the first moves to delivered and only the second is cancelled, so the
    // logged count is 1.
    deliverDue();
    const std::size_t count = m_pending.size();
    m_pending.clear();
    save();
    log(fmt::format("cancelled {} pending notification(s)", count));
}

void DesktopNotificationService::removeAllDeliveredNotifications() {
    // Without this, an entry that came due since the last call would still be pending here, escape
    // the clearing and turn up as delivered at the next query.
    deliverDue();
    const std::size_t count = m_delivered.size();
    m_delivered.clear();
    save();
    log(fmt::format("cleared {} delivered notification(s)", count));
}

int DesktopNotificationService::applicationBadgeNumber() {
    deliverDue();
    // The badge is the highest among delivered entries, not their sum: badges 1, 3 and 2 give 3.
    // With nothing delivered it is 0.
    int badge = 0;
    for (const Entry& e : m_delivered) badge = std::max(badge, e.notification.badge);
    return badge;
}

void DesktopNotificationService::showNativeAlert(std::string_view title, std::string_view message) {
    log(fmt::format("alert \"{}\": {}", title, message));
}

std::vector<DesktopNotificationService::Entry> DesktopNotificationService::pending() {
    deliverDue();
    return m_pending;
}

std::vector<DesktopNotificationService::Entry> DesktopNotificationService::delivered() {
    deliverDue();
    return m_delivered;
}

void DesktopNotificationService::deliverDue() {
    const std::int64_t now = platform::LocalClock::current().now().toEpochSeconds();
    // Entries still in the future go to the front and due ones to the back, both keeping their
    // order. An entry due exactly now counts as due: with now at 100, times 90, 100 and 101 leave
    // 101 pending and append 90, then 100, to delivered.
    auto due = std::stable_partition(m_pending.begin(), m_pending.end(),
                                     [now](const Entry& e) { return e.when.toEpochSeconds() > now; });
    if (due == m_pending.end()) return;
    m_delivered.insert(m_delivered.end(), due, m_pending.end());
    m_pending.erase(due, m_pending.end());
}

void DesktopNotificationService::load() {
    const auto path = file();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path);
    // With exceptions turned off, malformed or empty text yields a discarded value, which the next
    // line tests, instead of throwing out of the constructor.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    bool ok = !doc.is_discarded() && doc.is_object();
    // Entries are gathered in locals and reach the members only after both lists have passed, so a
    // bad entry cannot leave half a schedule loaded.
    std::vector<Entry> pending, delivered;
    for (const char* list : {"pending", "delivered"}) {
        // The break after a bad entry leaves only the inner loop; this check stops the second list
        // from being read.
        if (!ok) break;
        // A missing list counts as empty, not as damage.
        if (!doc.contains(list)) continue;
        if (!doc[list].is_array()) {
            ok = false;
            break;
        }
        for (const auto& item : doc[list]) {
            auto e = entryFromJson(item);
            if (!e) {
                ok = false;
                break;
            }
            (std::string_view(list) == "pending" ? pending : delivered).push_back(std::move(*e));
        }
    }
    if (!ok) {
        auto aside = path;
        aside += ".damaged";
        std::filesystem::rename(path, aside, ec);
        platform::Log::warning(
            fmt::format("[notifications] {}: expected {{\"pending\": [...], \"delivered\": [...]}} "
                        "with a \"when\" of YYYY-MM-DDTHH:MM:SS per entry; moved to {} and starting "
                        "with no schedule",
                        path.string(), aside.string()));
        return;
    }
    m_pending = std::move(pending);
    m_delivered = std::move(delivered);
}

void DesktopNotificationService::save() {
    nlohmann::json doc = {{"pending", nlohmann::json::array()}, {"delivered", nlohmann::json::array()}};
    for (const Entry& e : m_pending) doc["pending"].push_back(entryJson(e));
    for (const Entry& e : m_delivered) doc["delivered"].push_back(entryJson(e));
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    // Written next to the file and renamed over it, so a crash never leaves half a schedule.
    auto temp = file();
    // The suffix is appended to the full name, giving notifications.json.tmp in the same folder,
    // so the rename stays within one directory.
    temp += ".tmp";
    {
        // The player's own: made 0600 here (a stale copy from a crash is replaced, not reused).
        std::filesystem::remove(temp, ec);
        (void)createPrivateFile(temp);
        std::ofstream out(temp, std::ios::trunc);
        out << doc.dump(2) << '\n';
        if (!out) {
            platform::Log::warning(fmt::format(
                "[notifications] {}: cannot be written; the schedule is kept in memory only", temp.string()));
            // Returning here skips the rename, so the previous schedule file stays as it was.
            return;
        }
    }
    std::filesystem::rename(temp, file(), ec);
    if (ec)
        platform::Log::warning(
            fmt::format("[notifications] {}: cannot be replaced ({}); the schedule is kept in memory only",
                        file().string(), ec.message()));
}

platform::LocalDateTime SystemClock::now() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // std::tm counts years from 1900 and months from 0, hence the offsets below: tm_year 125 and
    // tm_mon 0 mean January 2025. localtime_r fills this local buffer rather than one shared by
    // the process.
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace engine
