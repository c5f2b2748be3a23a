// The model reads the game the way a player's eyes do: where the landing ring is, where the hands and the
// lava are, how many arrows are left. It moves the finger one small step a frame towards the spot, as a
// player adjusts until the ring sits there, and lifts once the ring is there (or has just passed it).
#include "app/player_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "app/fork_pool.h"
#include "app/play_session.h"
#include "game/crossbow/arbalet.h"
#include "game/feedback/landing_marker.h"
#include "game/hazards/lava.h"
#include "game/session/game_manager.h"
#include "game/session/level_info.h"
#include "platform/physics.h"

namespace app {

namespace {

using Kind = engine::ScriptEvent::Kind;
using Json = nlohmann::json;

// Frames a second: the headless clock's step.
constexpr double FrameRate = 60;
// Pixels the finger moves a frame while dragging: past the crossbow's threshold, so each frame turns
// it one fixed step whatever the distance.
constexpr float DragStep = 4;
// Longest drag, frames; a player who cannot get the ring there lifts anyway.
constexpr int MaxDragFrames = 240;
// The ring counts as on the spot this near it, metres.
constexpr double OnSpot = 0.05;
// Frames after the start click until the climber first waits, and after a release until it waits again.
constexpr int StartFrames = 600;
constexpr int ShotFrames = 1800;
// The longest game the model plays, frames (the lava ends every level long before).
constexpr int MaxFrames = 60 * 60 * 10;
// A shot must raise the hands this much to count as reaching a hold, metres.
constexpr double MinGain = 0.05;
// Killed with the hands this far above the lava (metres), the climber was not taken by the lava (which
// kills at its feet, about 1.9 m below the hands) but knocked off by an arrow.
constexpr double KnockedOffGap = 2.6;
// The trap probe's aim step, degrees, over the crossbow's whole range.
constexpr float ProbeStep = 0.5f;

// What the model sees of the game each frame.
struct View {
    game::Arbalet* crossbow = nullptr;
    game::LandingMarker* ring = nullptr;
    game::Character* climber = nullptr;
    game::LiveLevelLava lava;

    void find(platform::Scene& scene) {
        if (!crossbow)
            if (platform::SceneObject* rig = scene.find("Crossbow Platform/Crossbow Rig"))
                crossbow = rig->getComponent<game::Arbalet>();
        if (!ring)
            if (platform::SceneObject* o = scene.find("Crossbow Platform/Crossbow Rig/Landing Marker"))
                ring = o->getComponent<game::LandingMarker>();
        if (!climber)
            if (game::GameManager* gm = game::GameManager::Instance.get()) climber = gm->character.get();
    }
    bool ringShown() const { return ring && !ring->outcome.empty() && ring->marker.get(); }
    platform::Vector3 ringAt() const { return ring->marker.get()->transform().position(); }
    int arrowsLeft() const { return crossbow ? crossbow->arrowsLeft() : 0; }
    // The level's arrows: its arrowCount plus what the pick-ups gave so far.
    int allowance() const {
        const game::LevelInfo* level = game::liveLevel();
        return level ? level->arrowCount : 0;
    }
    bool fell() const { return climber && climber->WrongJump; }
    // The lava's surface, or nothing when the level has none.
    bool lavaTop(double& y) {
        game::Lava* l = lava.get();
        if (!l) return false;
        y = l->transform()->position().y;
        return true;
    }
};

// The wall's face and the plates on it, from the live level's colliders.
void wallAndPlates(WallRect& wall, std::vector<WallRect>& plates) {
    auto rectOf = [](const platform::Bounds& b) {
        return WallRect{b.min().x, b.min().y, b.max().x, b.max().y};
    };
    game::LevelInfo* level = game::liveLevel();
    if (!level) return;
    if (platform::BoxCollider* w = level->wallCollider.get()) wall = rectOf(w->bounds());
    plates.clear();
    for (platform::BoxCollider* c : level->gameObject()->getComponentsInChildren<platform::BoxCollider>())
        if (c->gameObject()->compareTag("Metal")) plates.push_back(rectOf(c->bounds()));
}

// A game as the model plays it: the session and what it has measured so far.
struct Game {
    PlaySession& s;
    View view;
    double closestLava = std::numeric_limits<double>::infinity();
    bool climbing = false;  // the first hold was taken: from then on the lava's approach counts
    double gapAtDeath = std::numeric_limits<double>::infinity();  // hands above the lava when killed

    const PlayState& step() {
        const PlayState& st = s.step();
        view.find(s.launch().runtime().scene());
        double lavaY = 0;
        const bool lava = view.lavaTop(lavaY);
        if (climbing && !st.won && !st.over && !st.dead && lava)
            closestLava = std::min(closestLava, static_cast<double>(st.hands.y) - lavaY);
        if (st.dead && lava && !std::isfinite(gapAtDeath)) gapAtDeath = st.hands.y - lavaY;
        return st;
    }
    bool ended() const { return s.state().won || s.state().over || s.state().dead; }
    void input(Kind kind, platform::Vector2 at) {
        engine::ScriptEvent e;
        e.kind = kind;
        e.frame = s.state().frame + 1;
        e.position = at;
        s.launch().player()->add({e});
    }
    // Runs frames until the climber waits for a shot after `after`, or the game ends; false on neither.
    bool waitForShot(int after, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            const PlayState& st = step();
            if (ended()) return true;
            // The player sees the climber hanging still and the ring: the aim can be read.
            if (st.frame > after && waitingForShot(st) && view.ringShown()) return true;
        }
        return false;
    }
    // Presses, drags until the ring sits at (x, y) and lifts. The crossbow turns one fixed step a frame
    // on each axis the finger moves; an axis is done once its gap is small, has changed sign (the ring
    // passed the spot) or stops shrinking (the crossbow is at its limit).
    // Returns how far the ring was from the spot when the finger lifted (negative: the ring was hidden).
    double dragTo(double x, double y) {
        platform::Vector2 finger{static_cast<float>(PressX), static_cast<float>(PressY)};
        input(Kind::PointerDown, finger);
        step();
        bool doneX = false, doneY = false;
        double firstX = 0, firstY = 0, lastX = 0, lastY = 0;
        int stallX = 0, stallY = 0;
        for (int i = 0; i < MaxDragFrames && !ended() && view.ringShown(); ++i) {
            const platform::Vector3 r = view.ringAt();
            const double ex = x - r.x, ey = y - r.y;
            if (i == 0) firstX = ex, firstY = ey, lastX = ex, lastY = ey;
            auto settle = [](bool& done, double e, double first, double last, int& stall) {
                if (done) return;
                stall = std::abs(e) >= std::abs(last) - 1e-4 ? stall + 1 : 0;
                if (std::abs(e) < OnSpot || (e > 0) != (first > 0) || stall >= 3) done = true;
            };
            if (i > 0) {
                settle(doneX, ex, firstX, lastX, stallX);
                settle(doneY, ey, firstY, lastY, stallY);
            } else {
                doneX = std::abs(ex) < OnSpot;
                doneY = std::abs(ey) < OnSpot;
            }
            lastX = ex, lastY = ey;
            if (doneX && doneY) break;
            // The view looks at the wall from the front: the finger goes the way the ring must go.
            if (!doneX) finger.x += ex > 0 ? DragStep : -DragStep;
            if (!doneY) finger.y += ey > 0 ? DragStep : -DragStep;
            input(Kind::PointerMove, finger);
            step();
        }
        double off = -1;
        if (view.ringShown()) off = std::hypot(view.ringAt().x - x, view.ringAt().y - y);
        input(Kind::PointerUp, finger);
        step();
        return off;
    }
};

// In a copy of the game: turns the crossbow over its whole range and asks the ring at each aim whether
// the climber would take the hold. Changes the aim, so it must never run in the game that plays on.
bool holdWithinReach(View& view) {
    if (!view.crossbow || !view.ring) return true;
    platform::SceneObject* anchor = view.crossbow->RotationAnchor.get();
    if (!anchor) return true;
    const platform::Vector2 pitch = view.crossbow->X_AxisRotationLimits;
    const platform::Vector2 yaw = view.crossbow->Y_AxisRotationLimits;
    auto unsignedAngle = [](float a) { return std::fmod(a + 360.0f, 360.0f); };
    for (float p = pitch.x; p <= pitch.y + 1e-3f; p += ProbeStep)
        for (float w = yaw.x; w <= yaw.y + 1e-3f; w += ProbeStep) {
            anchor->transform().setEulerAngles({unsignedAngle(p), unsignedAngle(w), 0});
            view.ring->onLateUpdate();
            if (view.ring->outcome == "hold") return true;
        }
    return false;
}

bool trapped(Game& g) {
    const auto answer = forkEach(1, 1, [&](int) { return std::string(holdWithinReach(g.view) ? "1" : "0"); });
    return answer[0] && *answer[0] == "0";
}

}  // namespace

std::uint64_t ModelRandom::next() {
    // splitmix64: small, and the same row of numbers everywhere.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double ModelRandom::uniform() {
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double ModelRandom::normal() {
    const double u = 1.0 - uniform(), v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
}

SpotChoice chooseSpot(ModelRandom& random, double x, double y, const WallRect& wall,
                      const std::vector<WallRect>& plates) {
    SpotChoice spot;
    for (int tries = 0; tries < 40 && !spot.found; ++tries) {
        const double side = random.uniform() < 0.5 ? -1.0 : 1.0;
        spot.x = x + side * random.uniform(Habits.sideMin, Habits.sideMax);
        spot.y = y + Habits.up + random.uniform(-Habits.upSpread, Habits.upSpread);
        // Near the top the spot is the wall's last stretch.
        spot.y = std::min(spot.y, wall.top - Habits.wallMargin);
        const bool onWall =
            spot.x >= wall.left + Habits.wallMargin && spot.x <= wall.right - Habits.wallMargin;
        const bool offPlates = std::none_of(plates.begin(), plates.end(), [&](const WallRect& p) {
            return p.contains(spot.x, spot.y, Habits.plateMargin);
        });
        spot.found = onWall && offPlates;
    }
    return spot;
}

const char* stuckCauseName(StuckCause cause) {
    switch (cause) {
        case StuckCause::None:
            return "";
        case StuckCause::Arrows:
            return "arrows";
        case StuckCause::Lava:
            return "lava";
        case StuckCause::Fell:
            return "fell";
        case StuckCause::Trapped:
            return "trapped";
        case StuckCause::Timeout:
            return "timeout";
    }
    return "";
}

PlayerRun playAsPlayer(const PlayerRunConfig& config) {
    PlayerRun run;
    PlaySession s(config.dataDir, config.level, config.gameSeed, config.workDir);
    if (s.start() != 0) {
        run.error = "the game could not start";
        return run;
    }
    Game g{s};
    if (!g.waitForShot(0, StartFrames) || g.ended()) {
        run.error = "the climber never waited for a first shot";
        return run;
    }
    ModelRandom random(config.modelSeed);
    WallRect wall;
    std::vector<WallRect> plates;
    wallAndPlates(wall, plates);
    const int reactionFrames = static_cast<int>(std::lround(Habits.reaction * FrameRate));
    run.height = s.state().hands.y;
    int missesInARow = 0;
    while (!g.ended() && s.state().frame < MaxFrames) {
        if (g.view.arrowsLeft() <= 0) {
            run.cause = StuckCause::Arrows;
            break;
        }
        for (int i = 0; i < reactionFrames && !g.ended(); ++i) g.step();
        if (g.ended()) break;
        const platform::Vector3 hands = s.state().hands;
        const SpotChoice spot = chooseSpot(random, hands.x, hands.y, wall, plates);
        const double aimX = spot.x + Habits.fingerError * random.normal();
        const double aimY = spot.y + Habits.fingerError * random.normal();
        const int shotBefore = s.state().arrowsShot;
        const double off = g.dragTo(aimX, aimY);
        if (s.state().arrowsShot == shotBefore) {
            // The lift fired nothing (the ring was hidden): look again after the reaction.
            if (!g.waitForShot(s.state().frame, ShotFrames)) {
                run.cause = StuckCause::Timeout;
                break;
            }
            continue;
        }
        ++run.shots;
        if (off >= 0) run.ringOffset += off;
        if (!g.waitForShot(s.state().frame, ShotFrames)) {
            run.cause = StuckCause::Timeout;
            break;
        }
        if (g.ended()) break;
        if (s.state().hands.y > run.height + MinGain) {
            run.height = s.state().hands.y;
            g.climbing = true;
            missesInARow = 0;
            continue;
        }
        ++run.misses;
        run.missesInARow = std::max(run.missesInARow, ++missesInARow);
        if (g.view.arrowsLeft() > 0 && trapped(g)) {
            run.trapped = true;
            run.cause = StuckCause::Trapped;
            break;
        }
    }
    const PlayState& st = s.state();
    run.won = st.won;
    run.time = st.time;
    run.arrowsLeft = g.view.arrowsLeft();
    run.allowance = g.view.allowance();
    run.closestLava = g.closestLava;
    if (run.shots) run.ringOffset /= run.shots;
    if (run.won) {
        run.cause = StuckCause::None;
        run.height = st.hands.y;
    } else if (run.cause == StuckCause::None) {
        run.cause = g.view.fell()           ? StuckCause::Fell
                    : st.frame >= MaxFrames ? StuckCause::Timeout
                    : run.arrowsLeft <= 0   ? StuckCause::Arrows
                                            : StuckCause::Lava;
    }
    return run;
}

namespace {

// The solution played as written: the height and time of each hold, and the lava's surface meanwhile.
struct SolutionClimb {
    std::vector<double> holds, holdTimes;
    std::vector<double> lavaTimes, lavaHeights;
    double speed = 0, acceleration = 0, endSpeed = 0;  // the lava's at the end
    bool rising = false;                               // the lava rose in the last second
    bool won = false;
};

SolutionClimb climbOf(const std::string& dataDir, int level, std::uint64_t seed,
                      const std::vector<TimedShot>& shots, const std::filesystem::path& workDir) {
    SolutionClimb c;
    PlaySession s(dataDir, level, seed, workDir);
    if (s.start() != 0) return c;
    Game g{s};
    auto sample = [&] {
        double y = 0;
        if (!g.view.lavaTop(y)) return;
        c.lavaTimes.push_back(s.state().time);
        c.lavaHeights.push_back(y);
    };
    auto waitFrom = [&](int after) {
        for (int i = 0; i < ShotFrames; ++i) {
            const PlayState& st = g.step();
            if (g.ended()) return;
            sample();
            if (st.frame > after && waitingForShot(st)) return;
        }
    };
    waitFrom(0);
    for (const TimedShot& t : shots) {
        if (g.ended()) break;
        s.shoot({s.state().frame + 1, t.shot});
        waitFrom(s.state().frame + 1 + shotFrames(t.shot));
        c.holds.push_back(s.state().hands.y);
        c.holdTimes.push_back(s.state().time);
    }
    c.won = s.state().won;
    if (game::Lava* l = g.view.lava.get()) {
        c.speed = l->speed;
        c.acceleration = l->acceleration;
        c.endSpeed = l->endSpeed;
    }
    const std::size_t n = c.lavaHeights.size();
    c.rising = n > 60 && c.lavaHeights[n - 1] > c.lavaHeights[n - 61] + 1e-4;
    return c;
}

// The lava's surface at game time `t`: as recorded, and past the record rising on as the lava does.
double lavaAt(const SolutionClimb& c, double t) {
    if (c.lavaTimes.empty()) return -std::numeric_limits<double>::infinity();
    if (t <= c.lavaTimes.back()) {
        const auto it = std::lower_bound(c.lavaTimes.begin(), c.lavaTimes.end(), t);
        return c.lavaHeights[static_cast<std::size_t>(it - c.lavaTimes.begin())];
    }
    double y = c.lavaHeights.back(), v = c.speed;
    if (!c.rising) return y;
    const double dt = 1.0 / FrameRate;
    for (double at = c.lavaTimes.back(); at < t; at += dt) {
        y += v * dt;
        v = std::min(v + c.acceleration * dt, c.endSpeed);
    }
    return y;
}

}  // namespace

SteadyRun playSteady(const std::string& dataDir, int level, std::uint64_t seed,
                     const std::vector<TimedShot>& shots, const std::filesystem::path& workDir) {
    SteadyRun run;
    // Fired at another moment, the solution's shots may land elsewhere (the climber sways while it
    // hangs, a ricochet goes another way), so the steady climber is the solution's own climb retimed: it
    // reaches the first hold when the solution does and every next hold one interval later, while the
    // lava rises as it did in the solution's game (and on at its own pace after it).
    const auto text = forkEach(1, 1, [&](int) {
        const SolutionClimb c = climbOf(dataDir, level, seed, shots, workDir);
        double closest = std::numeric_limits<double>::infinity(), at = 0, last = 0;
        for (std::size_t k = 0; !c.holdTimes.empty() && k + 1 < c.holds.size(); ++k) {
            const double leaves = c.holdTimes.front() + static_cast<double>(k + 1) * Habits.steadyInterval;
            last = c.holds[k] - lavaAt(c, leaves);
            if (last < closest) {
                closest = last;
                at = c.holds[k];
            }
        }
        return Json{
            {"won", c.won}, {"closest", std::isfinite(closest) ? closest : 1e9}, {"at", at}, {"last", last}}
            .dump();
    })[0];
    if (!text) {
        run.error = "the solution could not be played";
        return run;
    }
    const Json j = Json::parse(*text);
    run.won = j["won"].get<bool>();
    if (j["closest"].get<double>() < 1e9) run.closestLava = j["closest"].get<double>();
    run.closestAt = j["at"].get<double>();
    run.lastGap = j["last"].get<double>();
    if (!run.won) run.error = "the solution did not win as written";
    return run;
}

}  // namespace app
