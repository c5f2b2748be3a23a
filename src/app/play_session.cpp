#include "app/play_session.h"

#include <cstdio>
#include <fstream>

#include "engine/data/paths.h"
#include "engine/scene/runtime.h"
#include "platform/registry.h"
#include "platform/settings_store.h"

namespace app {

namespace fs = std::filesystem;

namespace {

using platform::FieldKind;

// One registered field of a component type, read straight from a component of that type: the value
// the dump shows under the field's name, without building the dump.
class FieldReader {
  public:
    constexpr FieldReader(std::string_view type, std::string_view field) : m_typeName(type), m_field(field) {}

    bool flag(const platform::SceneObject* o) {
        bool out = false;
        read(o, FieldKind::Bool,
             [&](const platform::TypeDesc&, const void* v) { out = *static_cast<const bool*>(v); });
        return out;
    }
    int integer(const platform::SceneObject* o) {
        int out = 0;
        read(o, FieldKind::Int,
             [&](const platform::TypeDesc& t, const void* v) { out = static_cast<int>(t.getInt(v)); });
        return out;
    }
    platform::Vector3 vector(const platform::SceneObject* o) {
        platform::Vector3 out;
        read(o, FieldKind::Vector3, [&](const platform::TypeDesc&, const void* v) {
            out = *static_cast<const platform::Vector3*>(v);
        });
        return out;
    }
    platform::Tracked* reference(const platform::SceneObject* o) {
        platform::Tracked* out = nullptr;
        const auto with = [&](const platform::TypeDesc& t, const void* v) { out = t.getRef(v); };
        if (!read(o, FieldKind::ObjectRef, with)) read(o, FieldKind::ComponentRef, with);
        return out;
    }

  private:
    // Hands the field of the first live component of the type on `o` to `with`; false when there is
    // none, or the type does not register the field as a `kind`.
    template <class F>
    bool read(const platform::SceneObject* o, FieldKind kind, F&& with) {
        if (!o || !resolve() || m_info->type->kind != kind) return false;
        for (const auto& c : o->components()) {
            if (!c->isAlive() || c->typeName() != m_typeName) continue;
            void* part = m_type->fromComponent ? m_type->fromComponent(*c) : nullptr;
            const platform::TypeDesc* t = m_type;
            for (int i = 0; part && i < m_depth; ++i, t = t->base)
                part = t->toBase ? t->toBase(part) : nullptr;
            if (!part) return false;
            if (m_info->address)
                with(*m_info->type, static_cast<const void*>(m_info->address(part)));
            else if (m_info->compute)
                m_info->compute(part, [&](const void* v) { with(*m_info->type, v); });
            return true;
        }
        return false;
    }

    // Finds the field once (the registry is filled before main): the type's own fields before its
    // bases', the last of a name first, as the dump lists them.
    bool resolve() {
        if (m_resolved) return m_info != nullptr;
        m_resolved = true;
        m_type = platform::Registry::instance().component(m_typeName);
        int depth = 0;
        for (const platform::TypeDesc* t = m_type; t && !m_info; t = t->base, ++depth)
            for (auto f = t->fields.rbegin(); f != t->fields.rend() && !m_info; ++f)
                if (f->name == m_field && f->type) {
                    m_info = &*f;
                    m_depth = depth;
                }
        return m_info != nullptr;
    }

    std::string_view m_typeName, m_field;
    bool m_resolved = false;
    const platform::TypeDesc* m_type = nullptr;
    const platform::FieldInfo* m_info = nullptr;
    int m_depth = 0;  // bases between the component's type and the one that registers the field
};

// What the solver reads, by the names the dump gives them.
FieldReader CanShoot{"Arbalet", "canShoot"};
FieldReader ArrowsShot{"Arbalet", "ArrowsShot"};
FieldReader Climber{"GameManager", "character"};
FieldReader IsClimbing{"Character", "isClimbing"};
FieldReader Die{"Character", "die"};
FieldReader WrongJump{"Character", "WrongJump"};
FieldReader HandsPivot{"Character", "handsPivot"};

// The object a reference points at (a component's object for a component reference).
const platform::SceneObject* objectOf(platform::Tracked* target) {
    if (auto* o = dynamic_cast<platform::SceneObject*>(target)) return o;
    if (auto* c = dynamic_cast<platform::Component*>(target)) return c->gameObject();
    return nullptr;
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
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before prepare() loads it.
    std::ofstream(script) << startScript(m_level).dump(1) << '\n';
    LaunchConfig config;
    config.dataDir = m_dataDir;
    config.saveDir = (m_workDir / "save").string();
    config.seed = m_seed;
    config.inputFile = script.string();
    m_launch = std::make_unique<GameLaunch>(config);
    if (const int status = m_launch->prepare()) return status;
    m_launch->installServices(ServiceBackEnds::Recording);
    // Set after installServices(), so m_store is current whatever that call put in place, and
    // filled with the script's level before activate() starts the game.
    platform::SettingsStore::setCurrent(&m_store);
    m_launch->player()->writeStore(m_store);
    m_launch->activate();
    return 0;
}

bool PlaySession::runUntilReady(int maxFrames) {
    // Steps before testing, so a state that was already waiting is not accepted without a new
    // frame.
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
    PlayState s;
    s.frame = rt.clock().frameCount;
    s.time = rt.clock().time;
    auto active = [&](const char* path) {
        const platform::SceneObject* o = engine::findInScene(scene, path);
        return o && o->activeSelf();
    };
    s.won = active("Canvas/Game Won Panel");
    s.over = active("Canvas/Game Over Panel");
    const platform::SceneObject* rig = engine::findInScene(scene, "Crossbow Platform/Crossbow Rig");
    s.canShoot = CanShoot.flag(rig);
    s.arrowsShot = ArrowsShot.integer(rig);
    if (const platform::SceneObject* platform = engine::findInScene(scene, "Crossbow Platform"))
        s.crossbow = platform->transform().position();
    // The climber by the path it had when the game manager first named it, as a script names objects.
    if (m_climber.empty())
        if (const platform::SceneObject* c =
                objectOf(Climber.reference(engine::findInScene(scene, "Game Manager"))))
            m_climber = engine::objectPath(*c);
    if (!m_climber.empty()) {
        const platform::SceneObject* c = engine::findInScene(scene, m_climber);
        s.climbing = IsClimbing.flag(c);
        s.dead = Die.flag(c) || WrongJump.flag(c);
        s.hands = HandsPivot.vector(c);
    }
    s.settled = s.frame > 1 && s.crossbow == m_state.crossbow;
    m_state = s;
}

}  // namespace app
