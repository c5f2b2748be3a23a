// Remote configuration: values the game reads by key, delivered from outside the game.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// Reads remote settings; a concrete back end is installed by the engine.
class RemoteConfig {
  public:
    virtual ~RemoteConfig() = default;

    /// The boolean at `key`, or `fallback` when it is missing, not delivered yet or not a boolean.
    virtual bool getBool(std::string_view key, bool fallback) = 0;
    /// The raw text at `key`, if any.
    virtual std::optional<std::string> getString(std::string_view key) = 0;

    /// The configuration in use (the engine's recording one when none was installed).
    static RemoteConfig& current();
    /// Installs the configuration (null restores the default); the caller keeps ownership.
    static void setCurrent(RemoteConfig* config);
};

}  // namespace platform
