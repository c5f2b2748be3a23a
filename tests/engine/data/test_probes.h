// Components and records the design-data and input-script tests load from their fixtures (registered
// in test_probes.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/design_map.h"
#include "platform/particles.h"
#include "platform/registry.h"
#include "platform/signal.h"

namespace probe {

enum class ProbeMode { Slow, Fast };

struct ProbeStep {
    std::string label;
    int weight = 0;
};

struct ProbeSettings {
    platform::DesignMap<ProbeMode, int> speeds;
    platform::TemplateRef prefab;
    std::vector<ProbeStep> steps;
};

// A field of every kind, and operations with and without an argument.
class ProbeCounter : public platform::ComponentOf<ProbeCounter> {
  public:
    static constexpr std::string_view TypeName = "ProbeCounter";
    bool flag = false;
    int count = 0;
    std::int64_t big = 0;
    float speed = 1;
    std::string label;
    platform::Vector2 offset;
    platform::Vector3 aim;
    platform::Quaternion turn;
    platform::Color tint;
    ProbeMode mode = ProbeMode::Slow;
    platform::Ref<platform::SceneObject> partner;
    platform::Ref<ProbeCounter> partnerCounter;
    platform::TemplateRef prefab;
    std::vector<ProbeStep> steps;
    std::array<float, 3> triple{};
    platform::DesignMap<ProbeMode, int> byMode;
    platform::Signal onPoke;
    platform::AudioClipRef clip;
    std::shared_ptr<const ProbeSettings> settings;
    int bumps = 0;
    int awakeBumps = -1;  // bumps seen by the created hook: fields are set before it runs

    void onAwake() override { awakeBumps = count; }
    void Bump(int n) { bumps += n; }
    void Poke() { onPoke.invoke(); }
};

// References inside a template, for the remapping test.
class ProbeLink : public platform::ComponentOf<ProbeLink> {
  public:
    static constexpr std::string_view TypeName = "ProbeLink";
    platform::Ref<platform::SceneObject> target;
    platform::Ref<ProbeCounter> gem;
    platform::Ref<platform::SceneObject> self;
    std::string label;
};

}  // namespace probe
