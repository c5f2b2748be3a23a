// A self-contained scene so the program does something useful before (or without) design data.
#include "app/demo_scene.h"

#include <string>

#include "platform/registry.h"
#include "platform/time.h"

namespace app {

namespace {

/// Counts its updates, and the seconds of game time a routine has seen.
class FrameCounter : public platform::ComponentOf<FrameCounter> {
  public:
    static constexpr std::string_view TypeName = "FrameCounter";

    int frames = 0;
    int ticks = 0;
    float tickSeconds = 0.5f;
    platform::RoutineHandle ticking;

    void onStart() override { ticking = startRoutine(tick()); }
    void onUpdate() override { ++frames; }

  private:
    platform::Routine tick() {
        for (;;) {
            co_await platform::WaitSeconds{tickSeconds};
            ++ticks;
        }
    }
};

}  // namespace

HF_REGISTER_COMPONENT(FrameCounter, [](auto& t) {
    t.field("tickSeconds", &FrameCounter::tickSeconds);
    t.state("frames", &FrameCounter::frames);
    t.state("ticks", &FrameCounter::ticks);
    t.state("ticking", &FrameCounter::ticking);
    t.invariant("tickSeconds", "must be positive", [](const FrameCounter& c) { return c.tickSeconds > 0; });
});

int buildDemoScene(platform::Scene& scene) {
    platform::SceneObject* root = scene.createObject("Demo");
    root->addComponent<FrameCounter>();
    int made = 1;
    for (int i = 0; i < 3; ++i) {
        platform::SceneObject* child = scene.createObject("Counter", root);
        child->transform().setLocalPosition({float(i), 0, 0});
        child->addComponent<FrameCounter>()->tickSeconds = 0.25f * float(i + 1);
        ++made;
    }
    return made;
}

}  // namespace app
