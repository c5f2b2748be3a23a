// libFuzzer target for the design-data loader and the input-script reader. The first byte picks what
// the rest becomes: one file of the shipped data (then the whole set is loaded and built), or an input
// script (read, then checked against the built scene). Any input must end in errors or success, never a
// crash, a sanitizer report or a hang.
//
// The data is held in memory: every shipped file is parsed once, at start, and each input parses only
// its own text; the loader takes the other documents as they are and they come back after the load.
// Text that does not parse stops there: for the loader it is the same as any other unreadable text for
// that file, and start-up built each file unreadable once. So an input costs its parse, plus one build
// when it parses. The base is the shipped data with its first two levels (below).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/json_text.h"
#include "engine/data/loader.h"
#include "engine/replay/input_script.h"
#include "engine/replay/script_check.h"
#include "engine/scene/runtime.h"

namespace fs = std::filesystem;

namespace {

struct Target {
    fs::path dir = HOLDFAST_DATA_DIR;  // names the files in messages; never read after start
    std::vector<std::string> files;    // the data's JSON files, relative, sorted (the first byte's choices)
    std::map<std::string, engine::Json> parsed;  // every one of them, parsed once
};

Target* g_target = nullptr;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shipped documents come back from a load for the next one; the loader only reads them.
void giveBack(engine::LoadedData& loaded, engine::DataFilesInMemory& files, const std::string& replaced) {
    for (auto& f : loaded.set.files)
        if (f->ok && f->relative != replaced && files.parsed.contains(f->relative))
            files.parsed[f->relative] = std::move(f->doc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_target = new Target;
    Target& t = *g_target;
    for (const auto& entry : fs::recursive_directory_iterator(t.dir))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            t.files.push_back(fs::relative(entry.path(), t.dir).generic_string());
    std::sort(t.files.begin(), t.files.end());
    for (const std::string& f : t.files) {
        // The twenty levels are built alike: the first two (without lava and with it) reach what all
        // twenty reach, at a third of the cost of a build. An input may still replace any of the others.
        if (f.starts_with("levels/level_") && f != "levels/level_01.json" && f != "levels/level_02.json")
            continue;
        engine::DataErrors errors;
        if (auto doc = engine::parseJsonText(slurp(t.dir / f), f, errors))
            t.parsed.emplace(f, std::move(*doc));
    }
    t.parsed.at("assets/game_data.json")["assets"][0]["value"]["Levels"] =
        engine::Json::array({"Level 1", "Level 2"});
    // Each file unreadable in turn: what every input gives whose text does not parse.
    for (const std::string& f : t.files) {
        engine::DataFilesInMemory files;
        files.parsed = std::move(t.parsed);
        auto kept = files.parsed.extract(f);
        files.texts.emplace(f, "");
        {
            engine::DataErrors errors;
            engine::Runtime runtime;
            auto loaded = engine::loadData(t.dir, files, runtime.scene(), errors);
            giveBack(*loaded, files, f);
        }
        if (kept) files.parsed.insert(std::move(kept));
        t.parsed = std::move(files.parsed);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Target& t = *g_target;
    const std::size_t pick = data[0] % (t.files.size() + 1);
    const bool script = pick == t.files.size();
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string name = script ? "script.json" : (t.dir / t.files[pick]).generic_string();

    // Parsed here as the loader and the script reader parse it. Text that does not parse leaves the same
    // data set as any other such text for that file (the file unreadable), which start-up built already.
    engine::DataErrors parseErrors;
    std::optional<engine::Json> doc = engine::parseJsonText(text, name, parseErrors);
    if (!doc) return 0;

    engine::DataFilesInMemory files;
    files.parsed = std::move(t.parsed);
    std::string replaced;
    std::optional<engine::Json> kept;
    if (!script) {
        replaced = t.files[pick];
        if (auto it = files.parsed.find(replaced); it != files.parsed.end()) kept = std::move(it->second);
        files.parsed[replaced] = std::move(*doc);
    }
    {
        engine::DataErrors errors;
        engine::Runtime runtime;
        auto loaded = engine::loadData(t.dir, files, runtime.scene(), errors);
        if (script) {
            engine::DataErrors scriptErrors;
            const engine::InputScript parsed = engine::parseInputScript(*doc, "script.json", scriptErrors);
            engine::checkScriptAgainstScene(parsed, runtime.scene(), scriptErrors);
        }
        giveBack(*loaded, files, replaced);
    }
    if (kept)
        files.parsed[replaced] = std::move(*kept);
    else if (!replaced.empty())
        files.parsed.erase(replaced);
    t.parsed = std::move(files.parsed);
    return 0;
}
