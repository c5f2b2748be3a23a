// A small scene for the level hazards: a bare session manager with its four shared materials, the sound
// controller with the splash clip, on an in-memory settings store.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/event_recorder.h"
#include "engine/core/log_capture.h"
#include "engine/scene/runtime.h"
#include "engine/services/store/memory_settings_store.h"
#include "game/feedback/sound_controller.h"
#include "game/session/app_data.h"
#include "game/session/game_manager.h"
#include "platform/materials.h"
#include "platform/settings_store.h"
#include "platform/time.h"

namespace testgame {

using namespace platform;
using namespace game;

class HazardsFixture : public ::testing::Test {
  protected:
    HazardsFixture() {
        store().clear();
        SettingsStore::setCurrent(&store());
        rt.recorder().clear();
        gm = scene.createObject("GameManager")->addComponent<GameManager>();
        gm->groundMat = std::make_shared<Material>("Ground");
        gm->wallMat = std::make_shared<Material>("Wall");
        gm->metalMat = std::make_shared<Material>("Metal");
        gm->predictionmat = std::make_shared<Material>("Prediction");
        SceneObject* soundObject = scene.createObject("Sound");
        auto* source = soundObject->addComponent<AudioSource>();
        sound = soundObject->addComponent<SoundController>();
        sound->OneShotAudioSourse = source;
        auto clip = std::make_shared<AudioClip>();
        clip->name = "WaterFall";
        clip->setSamples(std::vector<float>(441, 0.0f));
        sound->waterFall = clip;
        rt.runFrame();
    }
    ~HazardsFixture() override { Time::setTimeScale(1); }

    static engine::MemorySettingsStore& store() {
        static engine::MemorySettingsStore s;
        return s;
    }

    /// How many times a clip was played since the fixture started.
    int played(const std::string& clip) {
        int n = 0;
        for (const auto& e : rt.recorder().ofKind("sound"))
            if (e.fields.value("clip", "") == clip) ++n;
        return n;
    }

    engine::LogCapture log{true};
    engine::Runtime rt;
    Scene& scene = rt.scene();
    GameManager* gm = nullptr;
    SoundController* sound = nullptr;
};

}  // namespace testgame
