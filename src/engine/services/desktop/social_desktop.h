// The social-network SDK of the desktop game: there is no network to join, so start-up is logged.
#pragma once

#include "platform/social.h"

namespace engine {

/// Initialises at once and logs each call with the "[social]" prefix.
class DesktopSocialSdk : public platform::SocialSdk {
  public:
    bool isInitialized() override { return m_initialized; }
    void initialize(std::function<void()> onInitialized) override;
    void activateApp() override;

  private:
    bool m_initialized = false;
};

}  // namespace engine
