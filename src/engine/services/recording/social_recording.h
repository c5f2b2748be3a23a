// The social-network SDK of tests and headless runs: every call recorded as a "social" event.
#pragma once

#include <functional>

#include "platform/social.h"

namespace engine {

/// Initialises at once by default; can hold the completion until completeInitialization().
class RecordingSocialSdk : public platform::SocialSdk {
  public:
    bool isInitialized() override;
    void initialize(std::function<void()> onInitialized) override;
    void activateApp() override;

    /// Marks the SDK initialised (or not) without a call.
    void setInitialized(bool initialized) { m_initialized = initialized; }
    /// With false, initialize() waits for completeInitialization() before calling back.
    void setCompletesAtOnce(bool atOnce) { m_atOnce = atOnce; }
    /// Finishes a held initialisation and runs its callback.
    void completeInitialization();
    /// App activations reported so far.
    int activations() const { return m_activations; }

  private:
    bool m_initialized = false;
    bool m_atOnce = true;
    int m_activations = 0;
    std::function<void()> m_pending;
};

}  // namespace engine
