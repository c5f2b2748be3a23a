// A scene with a fresh in-memory store and fresh recording service back ends, shared by the feedback and
// services tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event_recorder.h"
#include "engine/core/log_capture.h"
#include "engine/scene/runtime.h"
#include "engine/services/services.h"
#include "engine/services/store/memory_settings_store.h"
#include "platform/scene.h"
#include "platform/settings_store.h"

namespace testsupport {

class ServiceFixture : public ::testing::Test {
  protected:
    ServiceFixture() { useFixtureBackEnds(); }
    ~ServiceFixture() override {
        rt.reset();  // components' last hooks still find the store and the services
    }

    platform::Scene& scene() { return rt->scene(); }

    // A new runtime and scene with an empty event list (one runtime runs at a time: the old one goes
    // first); the store and the recording back ends carry over.
    void restart() {
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        useFixtureBackEnds();
    }

    void useFixtureBackEnds() {
        platform::SettingsStore::setCurrent(&store);
        engine::Services::useRecording(services);
    }

    // Makes a component with its fields set before its created hook runs, as design data does.
    template <class T, class Configure>
    T* spawn(const std::string& name, Configure configure) {
        platform::SceneObject* tmpl = scene().createTemplate(name);
        configure(*tmpl->addComponent<T>());
        return scene().instantiate(*tmpl)->template getComponent<T>();
    }
    template <class T>
    T* spawn(const std::string& name) {
        return spawn<T>(name, [](T&) {});
    }

    // Recorded events of one kind, optionally only those whose "call" field is `call`.
    static std::vector<engine::RecordedEvent> recorded(std::string_view kind, std::string_view call = {}) {
        std::vector<engine::RecordedEvent> out;
        for (auto& e : engine::Runtime::current()->recorder().ofKind(kind))
            if (call.empty() || (e.fields.contains("call") && e.fields["call"] == call)) out.push_back(e);
        return out;
    }
    // The "call" field of every recorded event of a kind, in order.
    static std::vector<std::string> calls(std::string_view kind) {
        std::vector<std::string> out;
        for (auto& e : engine::Runtime::current()->recorder().ofKind(kind))
            out.push_back(e.fields.value("call", e.fields.value("op", std::string())));
        return out;
    }

    engine::MemorySettingsStore store;
    engine::RecordingServices services;
    engine::LogCapture logs;
    std::unique_ptr<engine::Runtime> rt = std::make_unique<engine::Runtime>();
};

}  // namespace testsupport
