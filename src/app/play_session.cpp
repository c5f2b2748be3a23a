#include "app/play_session.h"

#include <cstdio>
#include <fstream>

#include "app/dump_fields.h"
#include "engine/replay/state_dump.h"
#include "engine/scene/runtime.h"
#include "platform/settings_store.h"

namespace app {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

platform::Vector3 vec(const Json& v) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number()) return {};
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

bool flag(const Json* fields, const char* name) {
    return fields && fields->contains(name) && (*fields)[name].is_boolean() && (*fields)[name].get<bool>();
}

}  // namespace

bool waitingForShot(const PlayState& s) {
    return !s.won && !s.over && !s.dead && s.canShoot && !s.climbing && s.settled;
}

PlaySession::PlaySession(std::string dataDir, int level, std::uint64_t seed, fs::path workDir)
    : m_dataDir(std::move(dataDir)), m_level(level), m_seed(seed), m_workDir(std::move(workDir)) {}

PlaySession::~PlaySession() = default;

int PlaySession::start() {
    std::error_code ec;
    fs::create_directories(m_workDir, ec);
    const fs::path script = m_workDir / "start.json";
    std::ofstream(script) << startScript(m_level).dump(1) << '\n';
    LaunchConfig config;
    config.dataDir = m_dataDir;
    config.saveDir = (m_workDir / "save").string();
    config.seed = m_seed;
    config.inputFile = script.string();
    m_launch = std::make_unique<GameLaunch>(config);
    if (const int status = m_launch->prepare()) return status;
    m_launch->installServices(ServiceBackEnds::Recording);
    platform::SettingsStore::setCurrent(&m_store);
    m_launch->player()->writeStore(m_store);
    m_launch->activate();
    return 0;
}

bool PlaySession::runUntilReady(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i)
        if (waitingForShot(step())) return true;
    return false;
}

void PlaySession::shoot(const TimedShot& shot) {
    m_launch->player()->add(shotEvents(shot));
}

const PlayState& PlaySession::step() {
    m_launch->runFrame();
    read();
    return m_state;
}

void PlaySession::read() {
    engine::Runtime& rt = m_launch->runtime();
    const platform::Scene& scene = rt.scene();
    const engine::AssetLibrary* assets = m_launch->loaded() ? &m_launch->loaded()->assets : nullptr;
    PlayState s;
    s.frame = rt.clock().frameCount;
    s.time = rt.clock().time;
    auto active = [&](const char* path) {
        const Json o = engine::dumpObjectAt(scene, path, assets);
        return o.is_object() && o["active"].get<bool>();
    };
    s.won = active("Canvas/Game Won Panel");
    s.over = active("Canvas/Game Over Panel");
    const Json rig = engine::dumpObjectAt(scene, "Crossbow Platform/Crossbow Rig", assets);
    if (const Json* a = componentFields(rig, "Arbalet")) {
        s.canShoot = flag(a, "canShoot");
        s.arrowsShot = (*a)["ArrowsShot"].get<int>();
    }
    s.crossbow = vec(engine::dumpObjectAt(scene, "Crossbow Platform", assets)["position"]);
    if (m_climber.empty()) {
        const Json gm = engine::dumpObjectAt(scene, "Game Manager", assets);
        if (const Json* g = componentFields(gm, "GameManager"); g && (*g)["character"].is_string())
            m_climber = (*g)["character"].get<std::string>();
    }
    if (!m_climber.empty()) {
        const Json c = engine::dumpObjectAt(scene, m_climber, assets);
        if (const Json* f = componentFields(c, "Character")) {
            s.climbing = flag(f, "isClimbing");
            s.dead = flag(f, "die") || flag(f, "WrongJump");
            s.hands = vec((*f)["handsPivot"]);
        }
    }
    s.settled = s.frame > 1 && s.crossbow == m_state.crossbow;
    m_state = s;
}

}  // namespace app
