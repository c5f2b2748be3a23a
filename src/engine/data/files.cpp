// Reading the data folder and the project settings.
#include "engine/data/files.h"

#include "engine/data/json_text.h"
#include "engine/data/numbers.h"
#include "platform/assert.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Purely lexical: the disk is not touched, so a missing file can still be named in an error.
// Folder "data/" with "templates/arrow.json" gives "data/templates/arrow.json", with '/' on each
// platform.
std::string displayPath(const fs::path& dir, const std::string& relative) {
    return (dir / relative).lexically_normal().generic_string();
}

// Where the files come from: the folder on disk, or the same files held in memory.
class FileSource {
  public:
    // A null `memory` selects the disk. The folder is kept by reference and the map by pointer, so
    // both must outlive this object; readDataFolder() and readDataFiles() build it as a temporary
    // that lasts for one readFrom() call.
    FileSource(const fs::path& dir, DataFilesInMemory* memory) : m_dir(dir), m_memory(memory) {}

    const fs::path& dir() const { return m_dir; }
    bool inMemory() const { return m_memory != nullptr; }

    // Files in memory count as a folder even when `m_dir` does not exist on disk. The error_code
    // form makes a failed lookup answer false instead of throwing.
    bool isFolder() const {
        std::error_code ec;
        return m_memory || fs::is_directory(m_dir, ec);
    }

    bool exists(const std::string& relative) const {
        std::error_code ec;
        if (m_memory) return m_memory->texts.contains(relative) || m_memory->parsed.contains(relative);
        return fs::exists(m_dir / relative, ec);
    }

    // The JSON files directly inside `sub`, sorted.
    std::vector<std::string> jsonFilesIn(const std::string& sub) const {
        std::vector<std::string> out;
        if (m_memory) {
            const std::string prefix = sub + "/";
            // Keeps direct children only, as the non-recursive directory walk below does: for
            // `sub` "templates", "templates/arrow.json" is taken, while "templates/old/arrow.json"
            // has a second '/' after the prefix and is left out.
            auto take = [&](const std::string& relative) {
                if (relative.starts_with(prefix) && relative.find('/', prefix.size()) == std::string::npos &&
                    fs::path(relative).extension() == ".json")
                    out.push_back(relative);
            };
            for (const auto& entry : m_memory->texts) take(entry.first);
            // A path held both as text and as a document is listed once; read() then uses its
            // text.
            for (const auto& entry : m_memory->parsed)
                if (!m_memory->texts.contains(entry.first)) take(entry.first);
        } else {
            std::error_code ec;
            const fs::path folder = m_dir / sub;
            // A missing subfolder is no error: it yields an empty list, and the data set has no
            // definitions of that kind.
            if (!fs::is_directory(folder, ec)) return out;
            for (const auto& entry : fs::directory_iterator(folder, ec))
                if (entry.is_regular_file(ec) && entry.path().extension() == ".json")
                    out.push_back(sub + "/" + entry.path().filename().string());
        }
        // A directory walk has no fixed order. Sorting makes the reading order, the order of
        // errors and the choice of which duplicate name counts as the first the same on each run,
        // from disk or from memory.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Reads one file; a parsed document is moved out unless `keep` (the file is read again).
    std::unique_ptr<DataFile> read(const std::string& relative, DataErrors& errors, bool keep = false) const {
        // From disk each call parses the file afresh, so `keep` matters only for documents held in
        // memory.
        if (!m_memory) return readDataFile(m_dir, relative, errors);
        // The result is never null. A file that could not be read comes back with `ok` false and a
        // null document, and its problem is already in `errors`.
        auto file = std::make_unique<DataFile>();
        file->relative = relative;
        file->display = displayPath(m_dir, relative);
        if (auto text = m_memory->texts.find(relative); text != m_memory->texts.end()) {
            if (std::optional<Json> doc = parseJsonText(text->second, file->display, errors)) {
                file->doc = std::move(*doc);
                file->ok = true;
            }
        } else if (auto parsed = m_memory->parsed.find(relative); parsed != m_memory->parsed.end()) {
            // The move empties the caller's map although this method is const: the entry stays
            // under its path with a null document. A second read would take that null for the real
            // content, so a path that is read twice needs `keep`, which copies.
            file->doc = keep ? parsed->second : std::move(parsed->second);
            file->ok = true;
        } else {
            errors.add(file->display, "", "expected a readable JSON file, found none");
        }
        return file;
    }

  private:
    const fs::path& m_dir;
    DataFilesInMemory* m_memory;
};

// Shape and types are checked before the first component is written, so an array of two numbers or
// one holding a string leaves `out` as it was.
bool readVector3(const Json& v, platform::Vector3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const auto& c : v)
        if (!c.is_number()) return false;
    return readFloat(v[0], out.x) && readFloat(v[1], out.y) && readFloat(v[2], out.z);
}

// A value of the wrong type is reported and the default name stays, so the run can go on and
// collect further problems. The other setting readers work the same way.
void readProjectName(const DataFile& f, const Json& v, ProjectSettings& p, DataErrors& errors) {
    if (v.is_string())
        p.name = v.get<std::string>();
    else
        errors.add(f.display, "/name", "expected a string, found " + describeJson(v));
}

void readProjectScene(const DataFile& f, const Json& v, ProjectSettings& p, DataErrors& errors) {
    // The name is later joined to the data folder, where an empty one would mean the folder
    // itself. After a refusal the default "scene.json" is the scene that gets read.
    if (v.is_string() && !v.get<std::string>().empty())
        p.scene = v.get<std::string>();
    else
        errors.add(f.display, "/scene", "expected the scene file name, found " + describeJson(v));
}

void readProjectPhysics(const DataFile& f, const Json& v, ProjectSettings& p, DataErrors& errors) {
    if (!v.is_object()) {
        errors.add(f.display, "/physics", "expected an object, found " + describeJson(v));
        return;
    }
    // Unknown keys are reported without stopping the read: both settings are optional and judged
    // on their own, so a bad `fixedStep` keeps its default while `gravity` is still taken.
    checkKeys(v, {"fixedStep", "gravity"}, f, "/physics", errors, "physics setting");
    if (auto s = v.find("fixedStep"); s != v.end()) {
        // Checked on the float the clock keeps: 1e-320 is above 0 as a double but 0 as a float.
        float step = 0;
        if (readFloat(*s, step) && step > 0 && step <= 1)
            p.fixedStep = step;
        else
            errors.add(f.display, "/physics/fixedStep",
                       "expected seconds in (0, 1] that a float can hold, found " + describeJson(*s));
    }
    if (auto g = v.find("gravity"); g != v.end()) {
        // The float check goes first so that a number out of range is reported with its own
        // pointer and value. The message below it is then left for a wrong shape, such as two
        // components or a string among them.
        if (const auto unfit = unfitFloatIn(*g, "/physics/gravity"))
            errors.add(f.display, unfit->pointer, unfitFloatMessage(*unfit->number));
        else if (!readVector3(*g, p.gravity))
            errors.add(f.display, "/physics/gravity", "expected [x, y, z], found " + describeJson(*g));
    }
}

void readProjectLayers(const DataFile& f, const Json& v, ProjectSettings& p, DataErrors& errors) {
    if (!v.is_object()) {
        errors.add(f.display, "/layers",
                   "expected an object of layer number to name, found " + describeJson(v));
        return;
    }
    for (const auto& [key, value] : v.items()) {
        int n = -1;
        // The key must be a number from its first character to its last: "3" gives layer 3, "3a"
        // stops early at 'a', "" does not parse, and "32" parses but falls outside the range.
        auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
        const std::string at = pointerJoin("/layers", key);
        if (ec != std::errc() || ptr != key.data() + key.size() || n < 0 || n > 31)
            errors.add(f.display, at, fmt::format("expected a layer number 0-31, found \"{}\"", key));
        else if (!value.is_string() || value.get<std::string>().empty())
            errors.add(f.display, at, "expected a layer name, found " + describeJson(value));
        else
            p.layerNames[std::size_t(n)] = value.get<std::string>();
    }
}

void readProjectTags(const DataFile& f, const Json& v, ProjectSettings& p, DataErrors& errors) {
    if (!v.is_array()) {
        errors.add(f.display, "/tags", "expected an array of tag names, found " + describeJson(v));
        return;
    }
    // An entry that is not a string is reported at its index and skipped; the tags around it are
    // still kept, in file order.
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i].is_string())
            p.tags.push_back(v[i].get<std::string>());
        else
            errors.add(f.display, pointerJoin("/tags", i),
                       "expected a tag name, found " + describeJson(v[i]));
    }
}

// A list of layer pairs, each two layer numbers or names.
void readLayerPairs(const DataFile& f, const Json& list, const std::string& base, const ProjectSettings& p,
                    std::vector<std::pair<int, int>>& out, DataErrors& errors) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& pair = list[i];
        // -1 stands for an unresolved layer. An entry that is neither an integer nor a string
        // leaves it in place, and layerOf() returns it for an unknown name, so the one range check
        // below catches both.
        int layers[2] = {-1, -1};
        bool ok = pair.is_array() && pair.size() == 2;
        for (std::size_t k = 0; ok && k < 2; ++k) {
            if (pair[k].is_number_integer())
                layers[k] = pair[k].get<int>();
            else if (pair[k].is_string())
                layers[k] = p.layerOf(pair[k].get<std::string>());
            if (layers[k] < 0 || layers[k] > 31) ok = false;
        }
        // The pair is stored as written, neither sorted nor checked against earlier ones. A bad
        // pair costs only itself, and the rest of the list is still read.
        if (ok)
            out.emplace_back(layers[0], layers[1]);
        else
            errors.add(f.display, pointerJoin(base, i),
                       "expected a pair of layer numbers or names, found " + describeJson(pair));
    }
}

void readProjectLayerCollisions(const DataFile& f, const Json& v, ProjectSettings& p, DataErrors& errors) {
    // The key is tested before the lookup because operator[] on a const document requires the key
    // to exist.
    const Json* ignore = v.is_object() && v.contains("ignore") ? &v["ignore"] : nullptr;
    const Json* dynamicOnly = v.is_object() && v.contains("dynamicOnly") ? &v["dynamicOnly"] : nullptr;
    // Comparing this count with the object's size finds unknown keys without naming them:
    // {"ignore": [], "extra": 1} has two members but only one known key, so the whole setting is
    // refused and no pair is read.
    const std::size_t keys = (ignore ? 1 : 0) + (dynamicOnly ? 1 : 0);
    if (!v.is_object() || !ignore || !ignore->is_array() || (dynamicOnly && !dynamicOnly->is_array()) ||
        v.size() != keys) {
        errors.add(f.display, "/layerCollisions",
                   "expected {\"ignore\": [[LAYER, LAYER], ...]} and optionally \"dynamicOnly\": [[LAYER, "
                   "LAYER], ...], found " +
                       describeJson(v));
        return;
    }
    readLayerPairs(f, *ignore, "/layerCollisions/ignore", p, p.ignoredPairs, errors);
    if (dynamicOnly)
        readLayerPairs(f, *dynamicOnly, "/layerCollisions/dynamicOnly", p, p.dynamicOnlyPairs, errors);
}

// The project settings, in the order they are read: layer collisions may name the layers.
constexpr std::pair<const char*, void (*)(const DataFile&, const Json&, ProjectSettings&, DataErrors&)>
    ProjectSettingReaders[] = {
        {"name", readProjectName},       {"scene", readProjectScene},
        {"physics", readProjectPhysics}, {"layers", readProjectLayers},
        {"tags", readProjectTags},       {"layerCollisions", readProjectLayerCollisions},
};

void readProject(DataSet& set, DataErrors& errors) {
    // Needs `projectFile` to be set and parsed; readFrom() calls this only when its `ok` is true.
    const DataFile& f = *set.projectFile;
    const Json& doc = f.doc;
    if (!doc.is_object()) {
        errors.add(f.display, "", "expected an object of project settings, found " + describeJson(doc));
        return;
    }
    checkKeys(doc, {"name", "scene", "physics", "layers", "layerCollisions", "tags"}, f, "", errors,
              "project setting");
    // The table sets the order, not the file: a project that writes "layerCollisions" above
    // "layers" still has its layer names resolved. A setting that is absent keeps its default.
    for (const auto& [key, read] : ProjectSettingReaders)
        if (auto it = doc.find(key); it != doc.end()) read(f, *it, set.project, errors);
}

// Indexes the named entries of a list in a file: {"<key>": [{"name": ...}, ...]}.
void indexList(const DataFile& f, const char* key, std::vector<DataEntry>& out, DataErrors& errors,
               bool level, const char* what) {
    // The caller must have made sure that `key` is present, since the const lookup does not add
    // it. The reference must also stay good after this call, because the entries made below point
    // into this document.
    const Json& list = f.doc[key];
    const std::string base = pointerJoin("", key);
    if (!list.is_array()) {
        errors.add(f.display, base,
                   fmt::format("expected an array of {}s, found {}", what, describeJson(list)));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& v = list[i];
        const std::string at = pointerJoin(base, i);
        if (!v.is_object()) {
            errors.add(f.display, at, fmt::format("expected a {} object, found {}", what, describeJson(v)));
            continue;
        }
        auto name = v.find("name");
        if (name == v.end() || !name->is_string() || name->get<std::string>().empty()) {
            // The pointer ends in "/name" even when the member is missing, so the reader sees
            // where it belongs, for example "/templates/2/name".
            errors.add(f.display, pointerJoin(at, "name"),
                       fmt::format("expected the {}'s name, found {}", what,
                                   name == v.end() ? std::string("nothing") : describeJson(*name)));
            continue;
        }
        const std::string n = name->get<std::string>();
        // `out` gathers entries from several files, so a name must be unique across all files of
        // its kind. The first definition stays and the later one is reported with the place of the
        // first.
        const auto dup =
            std::find_if(out.begin(), out.end(), [&](const DataEntry& e) { return e.name == n; });
        if (dup != out.end()) {
            errors.add(f.display, pointerJoin(at, "name"),
                       fmt::format("expected a unique {} name, found \"{}\" already defined at {}:{}", what,
                                   n, dup->file->display, dup->pointer));
            continue;
        }
        // The entry borrows the file and the JSON value instead of copying them. It stays valid as
        // long as the DataFile lives and its document is not changed.
        out.push_back({n, &f, at, &v, level});
    }
}

void checkScene(const DataFile& f, DataErrors& errors) {
    // A file that failed to read has been reported already; checking its null document would add a
    // second, misleading error. The index functions below skip such files for the same reason.
    if (!f.ok) return;
    if (!f.doc.is_object() || !f.doc.contains("objects"))
        errors.add(f.display, "",
                   "expected a scene object {\"objects\": [...]}, found " + describeJson(f.doc));
    else
        checkKeys(f.doc, {"objects"}, f, "", errors, "scene key");
}

// A file of templates (templates/) or of levels (levels/).
void indexTemplates(const DataFile& f, DataSet& set, DataErrors& errors, bool levels) {
    if (!f.ok) return;
    if (!f.doc.is_object() || !f.doc.contains("templates")) {
        errors.add(f.display, "", "expected {\"templates\": [...]}, found " + describeJson(f.doc));
        return;
    }
    // An extra key is reported, yet the list is still indexed so that problems inside it show up
    // in the same run.
    checkKeys(f.doc, {"templates"}, f, "", errors, "template file key");
    indexList(f, "templates", set.templates, errors, levels, "template");
}

void indexAnimations(const DataFile& f, DataSet& set, DataErrors& errors) {
    if (!f.ok) return;
    if (!f.doc.is_object()) {
        errors.add(f.display, "",
                   "expected {\"clips\": [...], \"controllers\": [...]}, found " + describeJson(f.doc));
        return;
    }
    checkKeys(f.doc, {"clips", "controllers"}, f, "", errors, "animation file key");
    // Each list is optional, so a file with only clips, or even an empty object, passes. The test
    // also meets the demand of indexList() that the key exists.
    if (f.doc.contains("clips")) indexList(f, "clips", set.clips, errors, false, "clip");
    if (f.doc.contains("controllers"))
        indexList(f, "controllers", set.controllers, errors, false, "controller");
}

void indexAssets(const DataFile& f, DataSet& set, DataErrors& errors) {
    if (!f.ok) return;
    if (!f.doc.is_object() || !f.doc.contains("assets")) {
        errors.add(f.display, "", "expected {\"assets\": [...]}, found " + describeJson(f.doc));
        return;
    }
    checkKeys(f.doc, {"assets"}, f, "", errors, "asset file key");
    indexList(f, "assets", set.assets, errors, false, "asset");
}

// sounds.json and materials.json: one object of named entries, read later.
void checkObjectOf(const DataFile& f, const char* expected, DataErrors& errors) {
    if (f.ok && !f.doc.is_object())
        errors.add(f.display, "", fmt::format("expected {}, found {}", expected, describeJson(f.doc)));
}

const DataEntry* findEntry(const std::vector<DataEntry>& list, std::string_view name) {
    // A linear search in reading order. The pointer returned is into the vector and lasts only
    // until entries are added or removed.
    for (const DataEntry& e : list)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

namespace {

// Children are emptied before their container is cleared, so each clear() meets only scalars and
// containers that are already empty. For {"a": [[1]]} the inner array is cleared first, then the
// outer one, then the object.
void emptyJson(Json& j, int depth) {
    // Deeper than any data file nests (the reader refuses them): the library's own way is safe at any depth.
    if (depth > MaxJsonDepth) return;
    if (auto* array = j.get_ptr<Json::array_t*>()) {
        for (Json& element : *array) emptyJson(element, depth + 1);
        array->clear();
    } else if (auto* object = j.get_ptr<Json::object_t*>()) {
        for (auto& member : *object) emptyJson(member.second, depth + 1);
        object->clear();
    }
}

}  // namespace

void releaseJson(Json& doc) {
    emptyJson(doc, 0);
    // Frees the root, which by now holds nothing unless it nested deeper than the limit. A null
    // document passes through both steps unchanged.
    doc = nullptr;
}

DataFile::~DataFile() {
    releaseJson(doc);
}

int ProjectSettings::layerOf(std::string_view name) const {
    // Names are tried before numbers: if layer 4 is named "7", the text "7" means layer 4. Unnamed
    // slots are skipped so that an empty name does not match the first of them; it then fails to
    // parse as a number and gives -1.
    for (std::size_t i = 0; i < layerNames.size(); ++i)
        if (!layerNames[i].empty() && layerNames[i] == name) return int(i);
    int n = -1;
    auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (ec == std::errc() && ptr == name.data() + name.size() && n >= 0 && n <= 31) return n;
    return -1;
}

// Levels share this list with templates, so a level's name is found here too; the entry's `level`
// flag tells them apart.
const DataEntry* DataSet::findTemplate(std::string_view name) const {
    return findEntry(templates, name);
}
const DataEntry* DataSet::findClip(std::string_view name) const {
    return findEntry(clips, name);
}
const DataEntry* DataSet::findController(std::string_view name) const {
    return findEntry(controllers, name);
}
const DataEntry* DataSet::findAsset(std::string_view name) const {
    return findEntry(assets, name);
}

bool checkKeys(const Json& value, std::initializer_list<std::string_view> allowed, const DataFile& file,
               const std::string& pointer, DataErrors& errors, std::string_view what) {
    // The common case first: an object whose keys are all allowed.
    if (const auto* object = value.get_ptr<const Json::object_t*>()) {
        // Compares the keys in place, so a correct object builds no strings. The slower pass below
        // runs when there is something to report.
        const bool allKnown = std::all_of(object->begin(), object->end(), [&](const auto& member) {
            return std::find(allowed.begin(), allowed.end(), member.first) != allowed.end();
        });
        if (allKnown) return true;
    }
    bool ok = true;
    for (const auto& [key, v] : value.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        std::string list;
        for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        // Each unknown key gets its own error. "speed" inside "/physics" is reported at
        // "/physics/speed" as: expected a physics setting (fixedStep, gravity), found "speed".
        errors.add(file.display, pointerJoin(pointer, key),
                   fmt::format("expected a {} ({}), found \"{}\"", what, list, key));
        ok = false;
    }
    return ok;
}

std::unique_ptr<DataFile> readDataFile(const fs::path& dir, const std::string& relative, DataErrors& errors) {
    auto file = std::make_unique<DataFile>();
    file->relative = relative;
    file->display = displayPath(dir, relative);
    // Binary mode keeps the bytes as they are on disk, so the size measured below matches what
    // read() delivers; text mode may translate line ends on some platforms.
    std::ifstream in(dir / relative, std::ios::binary);
    std::error_code ec;
    // On some platforms a directory opens as a stream without an error, hence the separate test.
    if (!in || fs::is_directory(dir / relative, ec)) {
        errors.add(file->display, "", "expected a readable JSON file, found none");
        return file;
    }
    // The whole file in one read into a string of its size.
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        text.resize(std::size_t(size));
        in.read(text.data(), size);
        // Cuts the string to what really arrived, in case the file became shorter after it was
        // measured; otherwise zero bytes would trail the text.
        text.resize(std::size_t(in.gcount()));
    } else {
        // Reached when the size is 0 or unknown (tellg() gives -1 on a stream that cannot seek).
        // The failure flags must be cleared first, or the stream would refuse to deliver its
        // content.
        in.clear();
        std::ostringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    if (std::optional<Json> doc = parseJsonText(text, file->display, errors)) {
        file->doc = std::move(*doc);
        file->ok = true;
    }
    return file;
}

namespace {

DataSet readFrom(const FileSource& source, DataErrors& errors) {
    DataSet set;
    set.dir = source.dir();
    if (!source.isFolder()) {
        // The set returned here has null file pointers and no entries, so a caller must look at
        // `errors` before it uses `projectFile` or `sceneFile`.
        errors.add(source.dir().generic_string(), "", "expected a data folder, found none");
        return set;
    }
    // Kept as a copy because the project may name "project.json" itself as its scene, which reads
    // the same document again.
    set.files.push_back(source.read("project.json", errors, true));
    // This pointer survives the growth of `files`: the vector moves its unique_ptrs, not the
    // DataFile objects they own. The entries rely on the same when the finished set is moved.
    set.projectFile = set.files.back().get();
    // If the project is unusable, its defaults stand and the read goes on with "scene.json", so
    // one run also reports the problems of the other files.
    if (set.projectFile->ok) readProject(set, errors);

    // Once the project has named the scene, every other file is known: each is read and looked at in
    // this order. One pass over the bytes reads them all in less time than starting threads to share
    // them out costs.
    const std::vector<std::string> templateFiles = source.jsonFilesIn("templates"),
                                   levelFiles = source.jsonFilesIn("levels"),
                                   animationFiles = source.jsonFilesIn("animations"),
                                   assetFiles = source.jsonFilesIn("assets");
    const bool hasSounds = source.exists("sounds.json");
    const bool hasMaterials = source.exists("materials.json");
    std::vector<std::string> order{set.project.scene};
    for (const auto* list : {&templateFiles, &levelFiles, &animationFiles, &assetFiles})
        order.insert(order.end(), list->begin(), list->end());
    if (hasSounds) order.push_back("sounds.json");
    if (hasMaterials) order.push_back("materials.json");
    std::size_t taken = 0;
    auto take = [&](const std::string& relative) -> const DataFile* {
        // `order` has to list the files exactly as the calls below take them, because the repeat
        // count is made from it. A new kind of file must be added in both places, at the same
        // position.
        HF_ASSERT(taken < order.size() && order[taken] == relative && "data files taken in reading order");
        ++taken;
        // A file the list names twice (the project may name any file its scene) is read twice.
        const bool again = std::count(order.begin(), order.end(), relative) > 1 || relative == "project.json";
        set.files.push_back(source.read(relative, errors, again));
        return set.files.back().get();
    };

    set.sceneFile = take(set.project.scene);
    checkScene(*set.sceneFile, errors);
    // Templates are indexed before levels into the same list, so when a level repeats a template's
    // name, the template stays and the level is reported.
    for (const std::string& rel : templateFiles) indexTemplates(*take(rel), set, errors, false);
    for (const std::string& rel : levelFiles) indexTemplates(*take(rel), set, errors, true);
    for (const std::string& rel : animationFiles) indexAnimations(*take(rel), set, errors);
    for (const std::string& rel : assetFiles) indexAssets(*take(rel), set, errors);
    // Without the file, `soundsFile` stays null and nothing is reported; materials are handled
    // alike.
    if (hasSounds) {
        set.soundsFile = take("sounds.json");
        checkObjectOf(*set.soundsFile, "an object of sound name to description", errors);
    }
    if (hasMaterials) {
        set.materialsFile = take("materials.json");
        checkObjectOf(*set.materialsFile, "an object of material name to material", errors);
    }
    return set;
}

}  // namespace

DataSet readDataFolder(const fs::path& dir, DataErrors& errors) {
    return readFrom(FileSource(dir, nullptr), errors);
}

// `dir` is used only to name files in messages and is not opened. The call uses up `files`:
// documents moved into the set leave nulls behind, so the same object should not be passed again,
// while its texts remain unchanged.
DataSet readDataFiles(const fs::path& dir, DataFilesInMemory& files, DataErrors& errors) {
    return readFrom(FileSource(dir, &files), errors);
}

}  // namespace engine
