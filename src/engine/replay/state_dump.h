// Snapshots of a running scene as JSON: clock, settings store, every object with its pose and the
// registered fields of its components, and the events recorded since the previous snapshot.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/data/files.h"
#include "platform/materials.h"
#include "platform/scene.h"
#include "platform/settings_store.h"

namespace engine {

class AssetLibrary;
class Runtime;

/// Takes snapshots of one runtime; each lists the recorded events since the one before.
class StateDumper {
  public:
    /// `assets` names assets that have no name of their own; `store` is listed in each snapshot (both may be
    /// null).
    StateDumper(Runtime& runtime, const AssetLibrary* assets, const platform::SettingsStore* store);
    /// {"frame", "time", "realTime", "timeScale", "store", "objects", "events"}.
    Json snapshot();

  private:
    Runtime& m_runtime;
    const AssetLibrary* m_assets;
    const platform::SettingsStore* m_store;
    std::size_t m_eventCursor = 0;
};

/// Every live object, depth first in child order, as the dump lists them.
Json dumpObjects(const platform::Scene& scene, const AssetLibrary* assets);
/// The one object at `path` as the dump lists it (without its children), or null when there is none.
Json dumpObjectAt(const platform::Scene& scene, std::string_view path, const AssetLibrary* assets);
/// Every key of a settings store as {KEY: {"int"|"float"|"string": VALUE}} (empty for null).
Json dumpStore(const platform::SettingsStore* store);
/// One material: {"color", "mainTexture", "offset", "scale", "emission"}.
Json dumpMaterial(const platform::Material& material);
/// Every material of the design data by name, as dumpMaterial shows it.
Json dumpMaterials(const AssetLibrary* assets);

}  // namespace engine
