// Loading data held in memory gives what loading the same files from their folder gives: the same
// counts for the shipped data, and the same problems, in the same order, for every broken fixture;
// documents handed over parsed are read as they are.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/data/json_text.h"
#include "engine/data/loader.h"
#include "engine/scene/runtime.h"

namespace {

namespace fs = std::filesystem;

// Every file of a folder, by its path inside it.
engine::DataFilesInMemory filesOf(const fs::path& dir) {
    engine::DataFilesInMemory files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.texts.emplace(fs::relative(entry.path(), dir).generic_string(), text.str());
    }
    return files;
}

struct Outcome {
    std::string errors;
    int files = 0, templates = 0, objects = 0, components = 0, clips = 0, sounds = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome load(const fs::path& dir, engine::DataFilesInMemory* files) {
    engine::Runtime runtime;
    engine::DataErrors errors;
    auto loaded = files ? engine::loadData(dir, *files, runtime.scene(), errors)
                        : engine::loadData(dir, runtime.scene(), errors);
    const engine::DataCounts& c = loaded->counts;
    return {errors.text(), c.files, c.templates, c.objects, c.components, c.clips, c.sounds};
}

TEST(DataInMemory, GivesWhatTheFolderGivesForTheShippedDataAndEveryBrokenFixture) {
    std::vector<fs::path> dirs = {HOLDFAST_DATA_DIR};
    for (const auto& entry : fs::directory_iterator(fs::path(HOLDFAST_FIXTURES_DIR) / "data" / "broken"))
        dirs.push_back(entry.path());
    for (const fs::path& dir : dirs) {
        SCOPED_TRACE(dir.string());
        engine::DataFilesInMemory files = filesOf(dir);
        const Outcome fromFolder = load(dir, nullptr);
        EXPECT_EQ(load(dir, &files), fromFolder);
        if (dir == HOLDFAST_DATA_DIR) {
            EXPECT_TRUE(fromFolder.errors.empty()) << fromFolder.errors;
            EXPECT_GT(fromFolder.templates, 20);
        } else {
            EXPECT_FALSE(fromFolder.errors.empty());
        }
    }
}

TEST(DataInMemory, ParsedDocumentsAreTakenAsTheyAreAndAFileNamedTwiceIsReadTwice) {
    engine::DataFilesInMemory texts = filesOf(HOLDFAST_DATA_DIR);
    engine::DataFilesInMemory parsed;
    for (const auto& [name, text] : texts.texts) {
        engine::DataErrors errors;
        if (auto doc = engine::parseJsonText(text, name, errors))
            parsed.parsed.emplace(name, std::move(*doc));
    }
    EXPECT_EQ(load(HOLDFAST_DATA_DIR, &parsed), load(HOLDFAST_DATA_DIR, nullptr));

    // The project names a template file as its scene, so that file is read twice: as on disk.
    const fs::path copy = fs::temp_directory_path() / ("holdfast-in-memory-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(HOLDFAST_DATA_DIR, copy, fs::copy_options::recursive);
    engine::DataErrors errors;
    engine::Json project = *engine::parseJsonText(texts.texts.at("project.json"), "project.json", errors);
    project["scene"] = "templates/ui.json";
    std::ofstream(copy / "project.json") << project.dump();
    engine::DataFilesInMemory twice = filesOf(copy);
    for (auto& [name, text] : twice.texts) {
        if (auto doc = engine::parseJsonText(text, name, errors)) twice.parsed.emplace(name, std::move(*doc));
    }
    twice.texts.clear();
    const Outcome fromFolder = load(copy, nullptr);
    EXPECT_NE(fromFolder.errors.find("templates/ui.json: expected a scene object"), std::string::npos)
        << fromFolder.errors;
    EXPECT_EQ(load(copy, &twice), fromFolder);
    fs::remove_all(copy);
}

}  // namespace
