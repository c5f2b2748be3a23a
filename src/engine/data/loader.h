// Building design data into a scene: templates, levels, the scene objects, assets, animation
// controllers and sounds, every problem collected on the way. Nothing is written to the settings store.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/data/errors.h"
#include "engine/data/files.h"
#include "platform/scene.h"

namespace engine {

/// What a data folder holds, for check-data's summary.
struct DataCounts {
    int files = 0, templates = 0, levels = 0, objects = 0, components = 0;
    int clips = 0, controllers = 0, sounds = 0, assets = 0;
};

/// Named assets made from the data: clips, controllers and data records, shared by the components.
class AssetLibrary {
  public:
    /// Adds an asset under a name and type.
    void add(const std::type_info& type, std::string name, std::shared_ptr<const void> asset);
    /// The asset of that type and name, or null.
    std::shared_ptr<const void> find(const std::type_info& type, std::string_view name) const;
    /// The name an asset was added under ("" when unknown).
    std::string nameOf(const void* asset) const;
    /// Number of assets of a type.
    int count(const std::type_info& type) const;
    /// Every asset of a type with its name, in the order they were added.
    std::vector<std::pair<std::string, std::shared_ptr<const void>>> all(const std::type_info& type) const;

  private:
    struct Item {
        const std::type_info* type;
        std::string name;
        std::shared_ptr<const void> asset;
    };
    std::vector<Item> m_items;
    std::map<std::string, std::vector<std::size_t>, std::less<>> m_byName;  // items by name, in order
    std::map<const void*, std::size_t> m_byAsset;                           // the first item of each asset
};

/// The data a scene was built from; keep it while the scene runs (it owns the assets).
struct LoadedData {
    DataSet set;          ///< the files
    AssetLibrary assets;  ///< assets built from them
    DataCounts counts;    ///< what was built
    /// Scene roots as built (inactive) with the active flag the data gave them.
    std::vector<std::pair<platform::Ref<platform::SceneObject>, bool>> roots;
    /// Gives the roots their active flags in order: created and enable hooks run now.
    void activate();
};

/// Objects may nest this deep in the built scene (children and expanded templates together).
inline constexpr int MaxObjectDepth = 100;

struct LoadOptions {
    bool buildScene = true;  ///< false: templates and assets only (the scene file is still checked)
};

/// Reads a data folder and builds it into `scene`; scene roots stay inactive until activate(). Check
/// `errors` before using the result (it is returned either way, so the scene can be dropped cleanly).
std::unique_ptr<LoadedData> loadData(const std::filesystem::path& dir, platform::Scene& scene,
                                     DataErrors& errors, LoadOptions options = {});
/// As loadData() of a folder `dir` holding exactly `files`, read from memory (tools that load many
/// variants of one data set; the game reads its folder).
std::unique_ptr<LoadedData> loadData(const std::filesystem::path& dir, DataFilesInMemory& files,
                                     platform::Scene& scene, DataErrors& errors, LoadOptions options = {});

/// Applies the project's physics settings (gravity, layer matrix) to the scene.
void applyProjectSettings(const ProjectSettings& project, platform::Scene& scene);

}  // namespace engine
