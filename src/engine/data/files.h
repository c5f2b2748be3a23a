// Reading the design-data folder: every JSON file, the project settings, and an index of the named
// things the files define (templates, levels, clips, controllers, sounds, assets).
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/errors.h"
#include "platform/math.h"

namespace engine {

/// Design data keeps the order the designer wrote, so objects are created in listed order.
using Json = nlohmann::ordered_json;

/// One file of the data folder.
struct DataFile {
    std::string relative;  ///< path inside the data folder, with '/' ("templates/arrow.json")
    std::string display;   ///< how errors name it (the data folder joined with `relative`)
    Json doc;              ///< the parsed document (null when it could not be read)
    bool ok = false;       ///< read and parsed

    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    /// Frees the document leaves first, which costs a fraction of the library's own way (made for
    /// documents of any depth, it first moves every child of every array and object to a list).
    ~DataFile();
};

/// Frees `doc` leaves first (down to a bounded depth, below which the library frees the rest); `doc` is
/// null afterwards.
void releaseJson(Json& doc);

/// Settings of the whole project: physics, layers, tags and which scene to build.
struct ProjectSettings {
    std::string name = "Holdfast";                  ///< shown in check-data
    std::string scene = "scene.json";               ///< scene file inside the data folder
    float fixedStep = 1.0f / 60.0f;                 ///< game time of one physics step
    platform::Vector3 gravity{0, -9.81f, 0};        ///< gravity acceleration
    std::array<std::string, 32> layerNames;         ///< layer names by number ("" when unnamed)
    std::vector<std::pair<int, int>> ignoredPairs;  ///< layer pairs that never meet
    /// Layer pairs that meet only where one side moves with a dynamic body.
    std::vector<std::pair<int, int>> dynamicOnlyPairs;
    std::vector<std::string> tags;  ///< declared tags ("Untagged" is always allowed)
    /// Layer number of a name or of a number written as text; -1 when unknown.
    int layerOf(std::string_view name) const;
};

/// Where a named definition sits.
struct DataEntry {
    std::string name;  ///< its name
    const DataFile* file = nullptr;
    std::string pointer;  ///< JSON pointer of the definition inside the file
    const Json* value = nullptr;
    bool level = false;  ///< templates: comes from levels/
};

/// Everything read from a data folder, before anything is built.
struct DataSet {
    std::filesystem::path dir;                     ///< the folder
    ProjectSettings project;                       ///< project settings
    std::vector<std::unique_ptr<DataFile>> files;  ///< every file read, in reading order
    const DataFile* projectFile = nullptr;         ///< project.json
    const DataFile* sceneFile = nullptr;           ///< the scene
    const DataFile* soundsFile = nullptr;          ///< sounds.json (optional)
    const DataFile* materialsFile = nullptr;       ///< materials.json (optional)
    std::vector<DataEntry> templates;              ///< object templates and levels, by file and order
    std::vector<DataEntry> clips;                  ///< animation clips
    std::vector<DataEntry> controllers;            ///< animation controllers
    std::vector<DataEntry> assets;                 ///< named data values
    /// Template entry by name, or null.
    const DataEntry* findTemplate(std::string_view name) const;
    /// Clip entry by name, or null.
    const DataEntry* findClip(std::string_view name) const;
    /// Controller entry by name, or null.
    const DataEntry* findController(std::string_view name) const;
    /// Asset entry by name, or null.
    const DataEntry* findAsset(std::string_view name) const;
};

/// A data folder's files held in memory, by their path inside the folder ("templates/arrow.json"): as
/// text, or as documents parsed already, which a read moves into the set it makes (copies when the
/// project names one file twice) instead of parsing them again.
struct DataFilesInMemory {
    std::map<std::string, std::string> texts;
    std::map<std::string, Json> parsed;
};

/// Reads and parses a JSON file; bad files are reported (malformed JSON with line and column).
std::unique_ptr<DataFile> readDataFile(const std::filesystem::path& dir, const std::string& relative,
                                       DataErrors& errors);
/// Reads every file of a data folder and indexes its definitions; problems go to `errors`.
DataSet readDataFolder(const std::filesystem::path& dir, DataErrors& errors);
/// As readDataFolder() of a folder `dir` that holds exactly `files`: the same checks, the same messages.
DataSet readDataFiles(const std::filesystem::path& dir, DataFilesInMemory& files, DataErrors& errors);

/// Checks that `value` is an object whose keys are all in `allowed`; reports the others.
bool checkKeys(const Json& value, std::initializer_list<std::string_view> allowed, const DataFile& file,
               const std::string& pointer, DataErrors& errors, std::string_view what);

}  // namespace engine
