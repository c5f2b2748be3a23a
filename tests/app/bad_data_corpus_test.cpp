// The bad-data corpus: every case of tests/fixtures/bad_data/cases.json mutates the shipped data, or
// plays a damaged script on it, and the program must refuse it with exit 2, naming the file and the
// place, leaving the store as it was and never crashing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/program_run.h"
#include "engine/services/store/sqlite_settings_store.h"

namespace {

using namespace program_run;
using ojson = nlohmann::ordered_json;

const fs::path Cases = fs::path(HOLDFAST_FIXTURES_DIR) / "bad_data" / "cases.json";

// Builds nesting of a chosen depth from a short entry: repeat("[", 3) gives "[[[", and 0 times
// gives an empty string. The count must not be negative, since the cast would turn it into a huge
// size for reserve().
std::string repeat(const std::string& s, int times) {
    std::string out;
    out.reserve(s.size() * std::size_t(times));
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// Takes two hex digits per byte, so "ff00" becomes the bytes 0xFF and 0x00; an odd last digit is
// dropped. A case can thus ask for bytes that a JSON string cannot carry as they are. std::stoi
// throws on a pair that does not start as hex.
std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Replaces the first match and leaves later ones alone. A missing match fails the test, but ASSERT
// returns from this function alone: the caller carries on with its text unchanged.
void replaceOnce(std::string& text, const std::string& find, const std::string& with) {
    const auto at = text.find(find);
    ASSERT_NE(at, std::string::npos) << find;
    text.replace(at, find.size(), with);
}

// Applies one case's mutation to its file inside the copied data folder.
void mutate(const ojson& c, const fs::path& dir) {
    const fs::path file = dir / c["file"].get<std::string>();
    std::string text = slurp(file);
    if (c.contains("truncate")) {
        // Keeps the first N bytes, so the cut may fall in the middle of a token; an N beyond the
        // file's size leaves it whole.
        text = text.substr(0, c["truncate"].get<std::size_t>());
    } else if (c.contains("bytes")) {
        // Works on the raw text without parsing it, so the result need not be valid UTF-8 or JSON.
        replaceOnce(text, c["bytes"]["find"].get<std::string>(),
                    fromHex(c["bytes"]["hex"].get<std::string>()));
    } else {
        // The ordered type keeps members in the order of the shipped file when the document is
        // written out again. "set", "remove" and "raw" may be combined in one case and apply in
        // that order.
        ojson doc = ojson::parse(text);
        if (c.contains("set"))
            for (const auto& [pointer, value] : c["set"].items()) {
                // The place must exist in the shipped data: a stale pointer would test nothing.
                const ojson::json_pointer p(pointer);
                // Checks the parent, not the place itself, so "set" may also add a new member to
                // an existing object. A failure returns before the write below, leaving the copied
                // file as shipped.
                ASSERT_TRUE(doc.contains(p.parent_pointer())) << pointer << " (the shipped data changed?)";
                doc[p] = value;
            }
        if (c.contains("remove"))
            for (const auto& pointer : c["remove"]) {
                const ojson::json_pointer p(pointer.get<std::string>());
                // Erases by member name, so the pointer must lead to a member of an object, not to
                // an array element.
                doc[p.parent_pointer()].erase(p.back());
            }
        const char* placeholder = "@RAW@";
        // Raw text may be broken JSON, which a parsed document cannot hold. A marker string takes
        // its place through dump() and is swapped for the real text afterwards.
        if (c.contains("raw")) doc[ojson::json_pointer(c["raw"]["pointer"].get<std::string>())] = placeholder;
        text = doc.dump(1);
        if (c.contains("raw")) {
            const ojson& raw = c["raw"];
            const int times = raw.value("times", 0);
            // The search includes the marker's quotes, so they vanish with it. With open "[",
            // middle "1", close "]" and times 3 the value becomes [[[1]]]; without "times" just
            // the middle is written.
            replaceOnce(text, "\"@RAW@\"",
                        repeat(raw.value("open", ""), times) + raw["middle"].get<std::string>() +
                            repeat(raw.value("close", ""), times));
        }
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A save folder holding progress (level 4, 777 coins), and a way to tell it was not touched.
struct KeptStore {
    fs::path dir;
    std::string bytes;
    std::size_t files = 0;
    explicit KeptStore(fs::path folder) : dir(std::move(folder)) {
        fs::create_directories(dir);
        {
            // The inner block destroys the store before the snapshot below is taken, so the bytes
            // kept are those of a database no longer in use here.
            auto opened = engine::SqliteSettingsStore::openInFolder(dir);
            EXPECT_TRUE(opened.store) << opened.error;
            opened.store->setInt("CurrentLevel", 4);
            opened.store->setString("CurrentMoney", "777");
        }
        bytes = slurp(dir / "progress.sqlite3");
        files = count();
    }
    // Counts the direct entries of the folder, so a journal or other file left beside the database
    // shows up even when the database itself is unchanged.
    std::size_t count() const {
        return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    bool untouched() const { return slurp(dir / "progress.sqlite3") == bytes && count() == files; }
};

// True when a line of `err` starts with `file` and holds `expect`.
bool names(const std::string& err, const std::string& file, const std::string& expect) {
    // The search for the expected text begins after the file name, so words that happen to occur
    // in the path cannot satisfy it.
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(file, 0) == 0 && line.find(expect, file.size()) != std::string::npos) return true;
    return false;
}

// Parses the corpus anew on each call and returns it by value. Callers that loop over a part keep
// the whole in a local first, because the loop refers into it.
ojson cases() {
    return ojson::parse(slurp(Cases));
}

TEST(BadDataCorpus, EveryDamagedDataSetIsRefusedWithItsPlace) {
    const ojson all = cases();
    for (const ojson& c : all["data"]) {
        const std::string name = c["name"].get<std::string>();
        SCOPED_TRACE(name);
        TempDir tmp;
        const fs::path data = tmp.path / "data";
        // Each case damages its own fresh copy, so mutations never add up and the installed data
        // is not written to.
        fs::copy(HOLDFAST_DATA_DIR, data, fs::copy_options::recursive);
        mutate(c, data);
        const KeptStore store(tmp.path / "save");
        const std::string file = (data / c["file"].get<std::string>()).lexically_normal().generic_string();

        const Result check = run("check-data " + quoted(data), tmp);
        EXPECT_EQ(check.status, 2) << check.err;
        EXPECT_TRUE(names(check.err, file, c["expect"].get<std::string>())) << check.err;
        const Result headless =
            run("--headless --frames 5 --data " + quoted(data) + " --save-dir " + quoted(store.dir), tmp);
        EXPECT_EQ(headless.status, 2) << headless.err;
        // Both commands must report the same problems word for word, whichever way the data is
        // loaded.
        EXPECT_EQ(headless.err, check.err);
        EXPECT_TRUE(store.untouched());
    }
}

TEST(BadDataCorpus, EveryDamagedScriptIsRefusedBeforeTheStoreOpens) {
    const ojson all = cases();
    for (const ojson& c : all["scripts"]) {
        const std::string name = c["name"].get<std::string>();
        SCOPED_TRACE(name);
        TempDir tmp;
        const fs::path script = tmp.path / "script.json";
        // A case gives its script either as a JSON value or, under "text", as a string, which can
        // also hold something that does not parse.
        std::string text = c.contains("script") ? c["script"].dump() : c["text"].get<std::string>();
        if (c.contains("deep")) {
            const int n = c["deep"].get<int>();
            // The depth is kept as a number in the corpus: 3 puts [[[]]] in place of the marker.
            replaceOnce(text, "@DEEP@", repeat("[", n) + repeat("]", n));
        }
        std::ofstream(script, std::ios::binary) << text;
        const KeptStore store(tmp.path / "save");
        const fs::path dump = tmp.path / "dump.json";
        const Result r = run("--headless --frames 400 --data " + quoted(HOLDFAST_DATA_DIR) + " --save-dir " +
                                 quoted(store.dir) + " --input " + quoted(script) + " --dump " + quoted(dump),
                             tmp);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(names(r.err, script.generic_string(), c["expect"].get<std::string>())) << r.err;
        EXPECT_TRUE(store.untouched());
        // A refused run must not leave even an empty dump behind.
        EXPECT_FALSE(fs::exists(dump));
    }
}

TEST(BadDataCorpus, UnwritableDumpIsRefusedBeforeTheStoreOpens) {
    TempDir tmp;
    const KeptStore store(tmp.path / "save");
    // Two targets that cannot be opened for writing: a file in a folder that does not exist, and a
    // path that is itself a folder. Both passes share one store, so the second also compares with
    // the first snapshot.
    for (const fs::path& dump : {tmp.path / "missing" / "dump.json", tmp.path}) {
        const Result r = run("--headless --frames 5 --data " + quoted(HOLDFAST_DATA_DIR) + " --save-dir " +
                                 quoted(store.dir) + " --dump " + quoted(dump),
                             tmp);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(cases()["unwritableDump"]["expect"].get<std::string>() + dump.string()),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(store.untouched());
    }
}

// A path naming an object made during play can only be checked when its event comes: the run still
// ends with exit 2 and names the event.
TEST(BadDataCorpus, ObjectMadeLaterIsCheckedWhenItsEventComes) {
    TempDir tmp;
    const fs::path script = tmp.path / "script.json";
    std::ofstream(script)
        << R"({"events": [{"frame": 30, "click": "Canvas/Start Panel/Shop/Pages/Climbers Page/Cell#9"}]})";
    // The run is longer than the event's frame, 60 against 30, so the event is reached and its
    // path looked up.
    const Result r = run("--headless --frames 60 --data " + quoted(HOLDFAST_DATA_DIR) + " --save-dir " +
                             quoted(tmp.path / "save") + " --input " + quoted(script),
                         tmp);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(script.generic_string() + ":/events/0: expected an object at path"),
              std::string::npos)
        << r.err;
}

}  // namespace
