/*
 * Imitates the SDK's start-up with a flag and one held callback, and records its calls.
 */
#include "engine/services/recording/social_recording.h"

#include "engine/scene/runtime.h"

namespace engine {

namespace {
void record(nlohmann::json fields) {
    recordEvent("social", std::move(fields));
}
}  // namespace

bool RecordingSocialSdk::isInitialized() {
    record({{"call", "isInitialized"}, {"result", m_initialized}});
    return m_initialized;
}

void RecordingSocialSdk::initialize(std::function<void()> onInitialized) {
    record({{"call", "initialize"}});
    m_pending = std::move(onInitialized);
    if (m_atOnce) completeInitialization();
}

void RecordingSocialSdk::completeInitialization() {
    // Set before the callback runs, so isInitialized() is already true inside it.
    m_initialized = true;
    record({{"call", "initialized"}});
    // Emptying the slot first makes a callback run once and lets it call initialize() again.
    if (auto callback = std::exchange(m_pending, nullptr)) callback();
}

void RecordingSocialSdk::activateApp() {
    ++m_activations;
    record({{"call", "activateApp"}});
}

}  // namespace engine
