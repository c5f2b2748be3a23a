// libFuzzer target for the design-data loader and the input-script reader. The first byte picks what
// the rest becomes: one file of a copy of the shipped data (then the whole folder is loaded and built),
// or an input script (read, then checked against the built scene). Any input must end in errors or
// success, never a crash, a sanitizer report or a hang.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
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
    fs::path dir;                    // the copy of the data folder
    std::vector<std::string> files;  // its JSON files, relative
    std::vector<std::string> originals;
};

Target* g_target = nullptr;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_target = new Target;
    Target& t = *g_target;
    t.dir = fs::temp_directory_path() / ("holdfast-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(t.dir);
    fs::copy(HOLDFAST_DATA_DIR, t.dir, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(t.dir))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            t.files.push_back(fs::relative(entry.path(), t.dir).generic_string());
    std::sort(t.files.begin(), t.files.end());
    for (const std::string& f : t.files) t.originals.push_back(slurp(t.dir / f));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Target& t = *g_target;
    const std::size_t pick = data[0] % (t.files.size() + 1);
    const bool script = pick == t.files.size();
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!script) write(t.dir / t.files[pick], text);
    {
        engine::DataErrors errors;
        engine::Runtime runtime;
        auto loaded = engine::loadData(t.dir, runtime.scene(), errors);
        if (script) {
            engine::DataErrors scriptErrors;
            if (auto doc = engine::parseJsonText(text, "script.json", scriptErrors)) {
                const engine::InputScript parsed =
                    engine::parseInputScript(*doc, "script.json", scriptErrors);
                engine::checkScriptAgainstScene(parsed, runtime.scene(), scriptErrors);
            }
        }
    }
    if (!script) write(t.dir / t.files[pick], t.originals[pick]);
    return 0;
}
