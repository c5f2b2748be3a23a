// The random-input soak: plays long random runs of the shipped data in-process (pointer storms on and
// off the screen, clicks on every live button, toggle and page, calls of every bindable operation,
// pause and resume) and checks after every frame what must always hold:
//   - the crossbow never fired more arrows than the level allows;
//   - exactly one climber exists while a level does;
//   - after a reset the arrow, crack, path and power-up holders are empty;
//   - the coin balance is never negative (nothing here sets it so).
// Usage: holdfast_soak [--runs N] [--frames F] [--seed S] [--data DIR]; exit 1 at the first broken rule.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/game_launch.h"
#include "engine/core/log_capture.h"
#include "engine/ui/ui_system.h"
#include "game/climber/character.h"
#include "game/crossbow/arbalet.h"
#include "game/session/app_data.h"
#include "game/session/game_manager.h"
#include "game/session/level_info.h"
#include "platform/registry.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"

namespace fs = std::filesystem;

namespace {

// Settings of a whole soak. Run number r plays with seed + r, so a failing run can be repeated
// alone by passing the seed it printed together with --runs 1.
struct Options {
    int runs = 20;
    int frames = 20000;
    std::uint64_t seed = 1;
    std::string data = HOLDFAST_DATA_DIR;
};

// Gathers an object and its descendants, parents first. One whose destruction has been requested
// is left out with everything below it, so it is neither clicked, called nor counted as a climber.
void collect(platform::SceneObject& o, std::vector<platform::SceneObject*>& out) {
    if (o.isDestroyRequested()) return;
    out.push_back(&o);
    for (platform::SceneObject* c : o.children()) collect(*c, out);
}

// Inactive objects are included. Callers that need visible ones, such as click(), filter for
// themselves.
std::vector<platform::SceneObject*> liveObjects(platform::Scene& scene) {
    std::vector<platform::SceneObject*> out;
    for (platform::SceneObject* r : scene.rootObjects()) collect(*r, out);
    return out;
}

// One run's random player and its tallies.
class Player {
  public:
    Player(std::uint64_t seed, platform::Vector2 screen) : m_rng(seed), m_screen(screen) {}

    // Called once per frame as the input source. One roll out of 1000 picks the action: 30% storm,
    // 3% click, 1.5% operation call, 0.2% pause or resume, and in the remaining 65.3% nothing new
    // happens.
    void operator()(engine::Runtime& rt) {
        // Ends the click begun in the last frame, at the same point and before anything new is
        // rolled, so that press and release are seen in different frames.
        if (m_release) {
            rt.pointerUp(*m_release);
            m_release.reset();
        }
        const int roll = pick(0, 999);
        if (roll < 300)
            storm(rt);
        else if (roll < 330)
            click(rt);
        else if (roll < 345)
            call(rt);
        else if (roll < 347) {
            // Flipping a flag makes pauses and resumes strictly alternate.
            m_paused = !m_paused;
            rt.applicationPause(m_paused);
        }
    }

    int clicks = 0, calls = 0, presses = 0;

  private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    platform::Vector2 anywhere() {
        // Off the screen too: a finger dragged past the edge still reports positions.
        return {float(pick(-300, int(m_screen.x) + 300)), float(pick(-300, int(m_screen.y) + 300))};
    }

    // Mostly swipes (a press, a few moves, a release), sometimes a stray move or release.
    void storm(engine::Runtime& rt) {
        // With nothing held, 0 to 6 presses and 7 to 9 sends a release that has no press. While
        // held, 0 to 5 moves and 6 to 9 releases, so a swipe has 1.5 moves on average.
        const int roll = pick(0, 9);
        if (!m_held && roll < 7) {
            rt.pointerDown(anywhere());
            m_held = true;
            ++presses;
        } else if (m_held && roll < 6) {
            rt.pointerMove(anywhere());
        } else {
            rt.pointerUp(anywhere());
            m_held = false;
        }
    }

    void click(engine::Runtime& rt) {
        std::vector<platform::RectTransform*> targets;
        // Targets are found afresh for each click, because resets and panel changes replace or
        // hide them. An object needs both a Selectable and a rectangle to be aimed at.
        for (platform::SceneObject* o : liveObjects(rt.scene()))
            if (o->activeInHierarchy() && o->getComponent<platform::Selectable>())
                if (auto* rect = o->getComponent<platform::RectTransform>()) targets.push_back(rect);
        if (targets.empty()) return;
        const platform::Vector2 at =
            engine::UiSystem::screenCenterOf(*targets[std::size_t(pick(0, int(targets.size()) - 1))]);
        rt.pointerDown(at);
        // The release is left to the next call of the player. Storing the point, not the object,
        // keeps this valid even if the press destroys the target.
        m_release = at;
        ++clicks;
    }

    void call(engine::Runtime& rt) {
        // One operation that can be called on one live component. The pointers are used only
        // within this call, before the operation can destroy anything.
        struct Site {
            platform::Component* component;
            const platform::TypeDesc* type;
            const platform::OpInfo* op;
        };
        std::vector<Site> sites;
        const platform::Registry& registry = platform::Registry::instance();
        for (platform::SceneObject* o : liveObjects(rt.scene()))
            for (const auto& c : o->components())
                for (const platform::TypeDesc* t = registry.componentOf(*c); t; t = t->base)
                    for (const platform::OpInfo& op : t->ops)
                        sites.push_back({c.get(), registry.componentOf(*c), &op});
        if (sites.empty()) return;
        const Site& s = sites[std::size_t(pick(0, int(sites.size()) - 1))];
        // Stays empty for operations without an argument.
        platform::OpArg arg;
        switch (s.op->arg) {
            case platform::ArgKind::None:
                break;
            case platform::ArgKind::Int:
                // Reaches below zero and a little above it, so operations taking an index or count
                // also meet negative values.
                arg = pick(-2, 6);
                break;
            case platform::ArgKind::Float:
                // Quarter steps from -5 to 5, zero included.
                arg = float(pick(-20, 20)) / 4.0f;
                break;
            case platform::ArgKind::Bool:
                arg = pick(0, 1) == 1;
                break;
            case platform::ArgKind::String:
                arg = std::string(pick(0, 1) ? "" : "x");
                break;
        }
        platform::Registry::call(*s.op, *s.type, *s.component, arg);
        ++calls;
    }

    // All choices are drawn from this one generator, so the seed and the state of the scene decide
    // what the player does.
    std::mt19937_64 m_rng;
    platform::Vector2 m_screen;
    std::optional<platform::Vector2> m_release;
    bool m_paused = false;
    bool m_held = false;
};

// Sums the direct children of the four holders. A holder that is not set counts as empty.
int holderChildren(const game::GameManager& gm) {
    int n = 0;
    for (const auto* holder : {&gm.arrowParent, &gm.crackParent, &gm.pathsParent, &gm.powerUpsParent})
        if (platform::SceneObject* h = holder->get()) n += int(h->children().size());
    return n;
}

int climbers(platform::Scene& scene) {
    int n = 0;
    for (platform::SceneObject* o : liveObjects(scene))
        if (o->getComponent<game::Character>()) ++n;
    return n;
}

// Always returns 1, so a caller can report a broken rule and set its status in one expression.
int fail(int run, int frame, const std::string& what) {
    std::fprintf(stderr, "soak: run %d frame %d: %s\n", run, frame, what.c_str());
    return 1;
}

// Plays one run in a fresh save folder and returns 0, the status of a failed prepare, or 1 for a
// broken rule.
int soakOne(const Options& o, int run) {
    const std::uint64_t seed = o.seed + std::uint64_t(run);
    // The process id and run number keep soaks running side by side out of each other's saves. A
    // leftover folder is removed first, so that each run starts without stored progress.
    const fs::path save = fs::temp_directory_path() /
                          ("holdfast-soak-" + std::to_string(::getpid()) + "-" + std::to_string(run));
    fs::remove_all(save);
    app::LaunchConfig config;
    config.dataDir = o.data;
    config.saveDir = save.string();
    config.seed = seed;
    int status = 0;
    int shots = 0, resets = 0;
    {
        app::GameLaunch launch(config);
        if (const int s = launch.prepare()) return s;
        launch.installServices(app::ServiceBackEnds::Recording);
        launch.activate();
        engine::Runtime& rt = launch.runtime();
        Player player(seed, rt.screenSize());
        // The lambda holds a reference to the player, which therefore has to live for as long as
        // frames are run.
        rt.setInputSource([&player](engine::Runtime& r) { player(r); });
        const game::LevelInfo* lastLevel = nullptr;
        int lastShot = 0;
        for (int frame = 1; frame <= o.frames && status == 0; ++frame) {
            launch.runFrame();
            game::GameManager* gm = game::GameManager::Instance.get();
            if (!gm) {
                status = fail(run, frame, "no session manager");
                break;
            }
            game::LevelInfo* level = gm->currentLevel();
            // A changed level pointer is taken as a reset, and the first level counts as well
            // because lastLevel starts as null. The old pointer is only compared, not followed,
            // since its level may be gone.
            if (level != lastLevel) {
                ++resets;
                if (const int left = holderChildren(*gm))
                    status =
                        fail(run, frame, std::to_string(left) + " objects left in the holders after a reset");
            }
            lastLevel = level;
            if (game::Arbalet* bow = gm->arbalet.get(); bow && level) {
                if (bow->ArrowsShot() > level->arrowCount)
                    status = fail(run, frame,
                                  "shots " + std::to_string(bow->ArrowsShot()) + " above the allowance " +
                                      std::to_string(level->arrowCount));
                // Adds up only the increases, as the bow's own count falls back with a new
                // session. Counts of 2, 3, 0, 1 give 2 + 1 + 0 + 1 = 4 shots.
                if (bow->ArrowsShot() > lastShot) shots += bow->ArrowsShot() - lastShot;
                lastShot = bow->ArrowsShot();
            }
            // Applies only while a level exists.
            if (level && climbers(rt.scene()) != 1)
                status = fail(run, frame, std::to_string(climbers(rt.scene())) + " climbers");
            if (game::AppData::currentMoney() < 0)
                status = fail(run, frame, "balance " + std::to_string(game::AppData::currentMoney()));
        }
        // Printed for failed runs too, with the seed needed to repeat them, and while the launch
        // that supplies the clock is still alive.
        std::printf(
            "soak: run %d seed %llu: %d frames, %d presses, %d clicks, %d calls, %d shots, %d resets, level "
            "%d, "
            "%lld coins: %s\n",
            run, static_cast<unsigned long long>(seed), rt.clock().frameCount, player.presses, player.clicks,
            player.calls, shots, resets, game::AppData::currentLevel(),
            static_cast<long long>(game::AppData::currentMoney()), status ? "FAILED" : "ok");
    }
    // The launch has been destroyed at the end of the block above, so it no longer uses the
    // folder.
    fs::remove_all(save);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    engine::setConsoleLogging(false);
    // Arguments are taken as pairs of key and value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--runs")
            o.runs = std::atoi(value.c_str());
        else if (key == "--frames")
            o.frames = std::atoi(value.c_str());
        else if (key == "--seed")
            o.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "--data")
            o.data = value;
        else {
            std::fprintf(stderr, "usage: holdfast_soak [--runs N] [--frames F] [--seed S] [--data DIR]\n");
            // Status 2 marks a wrong command line, apart from the 1 of a broken rule.
            return 2;
        }
    }
    // The first run that fails ends the soak, and its status becomes the exit code.
    for (int run = 0; run < o.runs; ++run)
        if (const int s = soakOne(o, run)) return s;
    return 0;
}
