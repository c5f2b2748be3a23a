/*
 * Builds a timed account of a headless game by comparing a few dumped fields with the values kept
 * from the previous frame. PlayStory::observe dumps the game manager, the level, the climber and
 * the crossbow rig, then passes them through its steps in a fixed order; each step tells a change
 * as a line and updates the counters. tell() joins those lines and sums up from the same counters.
 * It needs a call after each frame, in time order, because changes that fall between two calls
 * merge into one.
 */
#include "app/play_story.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "app/dump_fields.h"
#include "engine/core/event_recorder.h"
#include "engine/replay/state_dump.h"
#include "platform/settings_store.h"

namespace app {

namespace {

using Json = nlohmann::ordered_json;

// A missing component, a missing field or one of another type reads as false, so callers need no
// checks of their own; number() and text() fall back to 0 and an empty string likewise.
bool flag(const Json* fields, const char* name) {
    return fields && fields->contains(name) && (*fields)[name].is_boolean() && (*fields)[name].get<bool>();
}

int number(const Json* fields, const char* name) {
    return fields && fields->contains(name) && (*fields)[name].is_number() ? (*fields)[name].get<int>() : 0;
}

std::string text(const Json* fields, const char* name) {
    return fields && fields->contains(name) && (*fields)[name].is_string()
               ? (*fields)[name].get<std::string>()
               : std::string();
}

platform::Vector3 vec(const Json& v) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number()) return {};
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Why the landing rule took or left a stuck arrow, as a player would say it.
std::string landing(const std::string& reason) {
    // The reasons are matched word for word against the text in lastLandingReason; one not listed
    // here is quoted as it is.
    if (reason == "first climb" || reason == "climb") return "stuck within reach: the climber goes for it";
    if (reason == "wrong jump") return "stuck out of reach: the climber leaps for it";
    if (reason == "refused: not above the hands") return "stuck below the climber's hands: no use";
    if (reason == "refused: too close") return "stuck too close to the climber's hands: no use";
    if (reason == "refused: a climb is under way") return "stuck while the climber was still climbing";
    return "stuck (" + reason + ")";
}

std::string plural(int n, const char* one, const char* many) {
    return fmt::format("{} {}", n, n == 1 ? one : many);
}

}  // namespace

// The scene, store and recorder are held by reference, so they must outlive the story.
PlayStory::PlayStory(const platform::Scene& scene, const engine::AssetLibrary* assets,
                     const platform::SettingsStore& store, const engine::EventRecorder& recorder)
    : m_scene(scene), m_assets(assets), m_store(store), m_recorder(recorder) {}

// The balance is stored as text; a missing entry, or text that does not begin with a number,
// counts as 0.
long long PlayStory::balance() const {
    return std::atoll(m_store.getString("CurrentMoney", "0").c_str());
}

void PlayStory::line(const std::string& what) {
    // The time is padded to six characters so the sentences line up: 12.34 becomes "  12.3 s".
    m_lines.push_back(fmt::format("{:6.1f} s  {}", m_time, what));
}

void PlayStory::ended(bool won, const std::string& how) {
    m_over = true;
    m_won = won;
    m_ending = how;
    m_endTime = m_time;
    line(how);
}

void PlayStory::observe(double time, float timeScale) {
    m_time = time;
    const Json gm = engine::dumpObjectAt(m_scene, "Game Manager", m_assets);
    const Json* g = componentFields(gm, "GameManager");
    if (!g) return;
    const bool active = flag(g, "gameActive");
    const std::string levelPath = text(g, "currentLevel");
    const Json level = engine::dumpObjectAt(m_scene, levelPath, m_assets);
    const Json* info = componentFields(level, "LevelInfo");
    const Json climber = engine::dumpObjectAt(m_scene, text(g, "character"), m_assets);
    const Json* c = componentFields(climber, "Character");
    const Json rig = engine::dumpObjectAt(m_scene, "Crossbow Platform/Crossbow Rig", m_assets);
    const Json* a = componentFields(rig, "Arbalet");
    if (!info || !c || !a) return;
    const platform::Vector3 hands = vec((*c)["handsPivot"]);
    // On the frame the game turns active the cursor stays put, so climbAndCoins still sees the
    // events of that frame.
    if (!m_active && !active) m_eventCursor = m_recorder.size();  // nothing to tell before the start

    // Only the change from inactive to active starts the story, so m_active is updated after this
    // test. Once the story is over, a new change starts nothing.
    if (active && !m_active && !m_over) started(*info, hands.y);
    m_active = active;
    if (m_level == 0 || m_over) return;

    // The frame's moments, in the order the story tells them.
    shotsAndLandings(*a, *c);
    climbAndCoins(*c, hands.y);
    pickUps(*info, timeScale);
    // Must come last: it may set m_over, after which observe returns before the steps, and the
    // last frame's shots, coins and pick-ups would go untold.
    ending(*c, climber, levelPath);
}

// Sets the baselines the other steps compare with. Arrows and money start at their current values,
// so the starting stock is not told as a pick-up.
void PlayStory::started(const Json& info, float handsHeight) {
    m_level = m_store.getInt("CurrentLevel", 1);
    m_startArrows = m_arrows = number(&info, "arrowCount");
    m_startMoney = m_money = balance();
    m_startTime = m_time;
    m_groundHeight = handsHeight;
    const Json finish = engine::dumpObjectAt(m_scene, text(&info, "finish"), m_assets);
    const float top = finish.is_object() ? vec(finish["position"]).y : 0.0f;
    line(fmt::format("level {} starts: a {:.0f} m climb to the top, {} to shoot", m_level, top,
                     plural(m_arrows, "arrow", "arrows")));
}

void PlayStory::shotsAndLandings(const Json& arbalet, const Json& character) {
    const int shot = number(&arbalet, "ArrowsShot");
    if (shot > m_shots) {
        m_shots = shot;
        // arrowCount is treated as the total, not as what remains: with 10 arrows the third shot
        // reads "7 left". m_arrows still holds the previous frame's total here, as pickUps runs
        // later.
        line(fmt::format("shot {} ({} left)", shot, m_arrows - shot));
    }
    const int landed = number(&character, "lastLandingFrame");
    // The landing frame identifies the landing, so two arrows with the same reason get a line
    // each. A missing field reads as 0 and is skipped.
    if (landed != m_lastLanding && landed > 0) {
        m_lastLanding = landed;
        ++m_stuck;
        line("  the arrow " + landing(text(&character, "lastLandingReason")));
    }
}

void PlayStory::climbAndCoins(const Json& character, float handsHeight) {
    const Json* c = &character;
    // What the climb sequences did this frame: each arrival at a hold plays the climber's hang effect,
    // in the step that pays its coins.
    bool arrived = false;
    const std::string hang = text(c, "HangParticle");
    // An event without an object yields an empty name, which would match an empty HangParticle;
    // hence the test for that.
    for (const engine::RecordedEvent& e : m_recorder.since(m_eventCursor))
        arrived = arrived || (e.kind == "particles" && !hang.empty() && e.fields.value("object", "") == hang);
    m_eventCursor = m_recorder.size();
    const long long money = balance();
    const long long coins = money - m_money;
    m_money = money;
    const std::string paid = coins > 0 ? fmt::format(" (+{}$)", coins) : std::string();
    // The pull-up onto the top pays its own amount, once the final climb has begun.
    if (!arrived && flag(c, "LastSequence") && coins > 0 && coins == number(c, "CoinsAddValueForClimbDone")) {
        line("pulled up onto the top" + paid);
    } else if (arrived) {
        ++m_holds;
        line(
            fmt::format("hold {} reached, hands {:.1f} m up{}", m_holds, handsHeight - m_groundHeight, paid));
    } else if (coins > 0) {
        ++m_pickUps;
        line(fmt::format("picked up coins (+{}$)", coins));
    }
}

// The pick-ups that are not coins: arrows, and slow motion (seen in the time scale).
void PlayStory::pickUps(const Json& info, float timeScale) {
    const int arrows = number(&info, "arrowCount");
    if (arrows > m_arrows) {
        ++m_pickUps;
        line(fmt::format("picked up {}", plural(arrows - m_arrows, "arrow", "arrows")));
    }
    // Follows the count downwards too, so a later rise is measured from the latest value.
    m_arrows = arrows;
    // Told once per slow spell; another pick-up while time is still slow adds no line.
    if (timeScale < 1.0f && !m_slowed) {
        ++m_pickUps;
        line("picked up slow motion: the game runs slower for a while");
    }
    m_slowed = timeScale < 1.0f;
}

void PlayStory::ending(const Json& character, const Json& climber, const std::string& levelPath) {
    auto shown = [&](const char* path) {
        const Json o = engine::dumpObjectAt(m_scene, path, m_assets);
        return o.is_object() && o["active"].get<bool>();
    };
    if (shown("Canvas/Game Won Panel")) {
        ended(true, "reached the top: LEVEL COMPLETE");
    } else if (shown("Canvas/Game Over Panel")) {
        std::string how = "out of arrows with no hold left";
        // WrongJump is tested before die, so a climber with both flags set is told as having
        // leapt.
        if (flag(&character, "WrongJump")) {
            how = "leapt for a hold out of reach and fell";
        } else if (flag(&character, "die")) {
            // With the climber at height 3.5 the limit is 3.0: lava at 3.2 caught it, lava at 2.9
            // did not, and the arrow is named instead, as it is in a level without lava.
            const Json lava = engine::dumpObjectAt(m_scene, levelPath + "/Lava", m_assets);
            // The lava's surface reaches the climber's feet (its box reaches a little above the surface).
            const bool inLava =
                lava.is_object() && vec(lava["position"]).y > vec(climber["position"]).y - 0.5f;
            how = inLava ? "the lava caught the climber" : "an arrow knocked the climber off its hold";
        }
        ended(false, "LEVEL FAILED: " + how);
    }
}

std::string PlayStory::tell() const {
    std::string out;
    for (const std::string& l : m_lines) out += l + "\n";
    if (m_level == 0) return out + "In short: the level was never started.\n";
    // m_arrows already includes the arrows picked up: starting with 10, finding 3 and shooting 8
    // gives "8 of 13 arrows (10 + 3 picked up)".
    const std::string arrows = m_arrows > m_startArrows
                                   ? fmt::format("{} of {} arrows ({} + {} picked up)", m_shots, m_arrows,
                                                 m_startArrows, m_arrows - m_startArrows)
                                   : fmt::format("{} of {} arrows", m_shots, m_arrows);
    const std::string played =
        m_over ? fmt::format("{} level {} after {:.1f} s", m_won ? "won" : "lost", m_level,
                             m_endTime - m_startTime)
               : fmt::format("level {} still under way after {:.1f} s", m_level, m_time - m_startTime);
    // Coins earned is the latest balance less the starting one, so any spending in between lowers
    // it.
    out +=
        fmt::format("In short: {}: {} shot, {} stuck in the wall, {}, {}, {} coins earned (balance {}$).\n",
                    played, arrows, m_stuck, plural(m_holds, "hold", "holds"),
                    plural(m_pickUps, "pick-up", "pick-ups"), m_money - m_startMoney, m_money);
    return out;
}

}  // namespace app
