// The social-network SDK: start-up and the app-activation report.
#pragma once

#include <functional>

namespace platform {

/// The social network's SDK; a back end is installed by the engine.
class SocialSdk {
  public:
    virtual ~SocialSdk() = default;

    /// True once the SDK has finished initialising.
    virtual bool isInitialized() = 0;
    /// Starts initialising; `onInitialized` runs once it has finished (possibly within this call).
    virtual void initialize(std::function<void()> onInitialized) = 0;
    /// Reports that the application was activated (opened or brought back).
    virtual void activateApp() = 0;

    /// The SDK in use (the engine's recording one when none was installed).
    static SocialSdk& current();
    /// Installs the SDK (null restores the default); the caller keeps ownership.
    static void setCurrent(SocialSdk* sdk);
};

}  // namespace platform
