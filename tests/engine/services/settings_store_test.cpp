/*
 * Writes settings through the in-memory and the SQLite store, reads them back, and then strains
 * the SQLite file and the choice of the save folder. Every test works in its own temporary folder
 * with its own log capture. One parameterised suite puts both stores behind the same interface and
 * closes and reopens the SQLite one between writing and reading, so its values must come from
 * disk. The remaining tests damage the file, kill a writing process, or offer paths that cannot
 * hold a store, and expect a fresh store, intact data or a logged error.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/log_capture.h"
#include "engine/services/store/memory_settings_store.h"
#include "engine/services/store/sqlite_settings_store.h"

namespace fs = std::filesystem;
using engine::SqliteSettingsStore;
using platform::StoredValue;

namespace {

// A fresh folder per test, removed afterwards.
class TempDir {
  public:
    // mkdtemp replaces the X characters inside the buffer it is given, hence the local, writable
    // string. On failure the path stays empty, which the fixture's SetUp turns into a test
    // failure.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "holdfast-store-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (made) m_path = made;
    }
    // The overload with an error code does not report failure by throwing, which in a destructor
    // would end the whole test run.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

// Binary mode keeps the bytes exact for comparisons. A file that cannot be opened reads as an
// empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Appends to the file name itself; the / operator would start a new path component instead.
fs::path withSuffix(fs::path p, const char* suffix) {
    p += suffix;
    return p;
}

class StoreFiles : public testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }

    fs::path file() const { return m_dir.path() / "progress.sqlite3"; }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed open
    // therefore hands back null, and callers check the pointer before using it.
    std::unique_ptr<SqliteSettingsStore> openStore() {
        auto result = SqliteSettingsStore::open(file());
        EXPECT_TRUE(result.store) << result.error;
        return std::move(result.store);
    }

    TempDir m_dir;
    engine::LogCapture m_log;
};

// --- Behaviour both stores share -------------------------------------------------------------

// `reopen` stands for quitting and starting the game again; the memory store simply keeps going.
class StoreKinds : public StoreFiles, public testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        StoreFiles::SetUp();
        if (persistent()) {
            m_sqlite = openStore();
            ASSERT_TRUE(m_sqlite);
        }
    }
    // Compared as text: the parameter is a plain char pointer, and == on two of those would
    // compare addresses.
    bool persistent() const { return std::string_view(GetParam()) == "sqlite"; }
    // The reference is valid only until the next reopen(), which destroys the SQLite store; tests
    // fetch it again afterwards.
    platform::SettingsStore& store() {
        // The cast gives both branches a common type, as the two store classes are unrelated
        // except for their base.
        return persistent() ? static_cast<platform::SettingsStore&>(*m_sqlite) : m_memory;
    }
    void reopen() {
        if (!persistent()) return;
        // Closes the old store before the new one opens. Assigning straight away would open the
        // second while the first still held the file.
        m_sqlite.reset();
        m_sqlite = openStore();
        ASSERT_TRUE(m_sqlite);
    }

    engine::MemorySettingsStore m_memory;
    // Belongs to the derived class, so it is destroyed, and the database closed, before the base
    // class removes the folder.
    std::unique_ptr<SqliteSettingsStore> m_sqlite;
};

TEST_P(StoreKinds, EveryKindRoundTripsAcrossReopen) {
    const std::int32_t ints[] = {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
    const float floats[] = {0.1f, -1.0f, 1e-42f /* subnormal */, std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity()};
    // The explicit length of 10 keeps the zero byte and the text behind it; without it the string
    // would end after "nul".
    const std::string strings[] = {"", "0", "héllo ✓", std::string("nul\0inside", 10),
                                   // Coin balances past the 32-bit int live as decimal text.
                                   "2147483648", "9223372036854775807", "-9223372036854775808"};
    auto& s = store();
    for (std::size_t i = 0; i < std::size(ints); ++i) s.setInt("int" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) s.setFloat("float" + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < std::size(strings); ++i) s.setString("str" + std::to_string(i), strings[i]);
    // Kept out of the table because NaN is unequal to itself, so the equality check there would
    // fail even for a correct round trip.
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s.setString("CurrentMoney", "3000000000");

    reopen();
    auto& r = store();
    // The defaults here and below occur in none of the tables, so a lost value cannot pass for a
    // stored one. That matters most for 0 and the empty string.
    for (std::size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(r.getInt("int" + std::to_string(i), 42), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(r.getFloat("float" + std::to_string(i), 42.0f), floats[i]);
    for (std::size_t i = 0; i < std::size(strings); ++i)
        EXPECT_EQ(r.getString("str" + std::to_string(i), "fallback"), strings[i]);
    EXPECT_TRUE(std::isnan(r.getFloat("nan", 0.0f)));
    EXPECT_EQ(r.getString("CurrentMoney", "0"), "3000000000");
    // get() also carries the kind, so this checks that an int comes back as an int and a text as a
    // text.
    EXPECT_EQ(r.get("int4"), std::optional<StoredValue>(std::numeric_limits<std::int32_t>::max()));
    EXPECT_EQ(r.get("str2"), std::optional<StoredValue>(std::string("héllo ✓")));
}

// Reads never convert between kinds. Each default differs from what a conversion would give: the
// int 1 read as a float must yield 0.5, not 1.
TEST_P(StoreKinds, WrongKindOrMissingKeyGivesTheDefault) {
    auto& s = store();
    s.setInt("Vibration", 1);
    s.setFloat("Sound", -1.0f);
    s.setString("CurrentMoney", "12");
    reopen();
    auto& r = store();

    EXPECT_EQ(r.getFloat("Vibration", 0.5f), 0.5f);
    EXPECT_EQ(r.getString("Vibration", "d"), "d");
    EXPECT_EQ(r.getInt("Sound", 7), 7);
    EXPECT_EQ(r.getString("Sound", "d"), "d");
    EXPECT_EQ(r.getInt("CurrentMoney", 7), 7);  // text that looks like a number is still text
    EXPECT_EQ(r.getFloat("CurrentMoney", 0.5f), 0.5f);
    EXPECT_EQ(r.getInt("missing", -3), -3);
    EXPECT_EQ(r.getString("missing", "0"), "0");
    EXPECT_TRUE(r.hasKey("Sound"));
    EXPECT_FALSE(r.hasKey("missing"));
    EXPECT_EQ(r.get("missing"), std::nullopt);
}

TEST_P(StoreKinds, WriteReplacesValueAndKindAndEntriesAreSortedByKey) {
    auto& s = store();
    s.setInt("b", 1);
    s.setString("b", "now text");
    s.setFloat("a", 2.5f);
    s.setInt("c", 3);
    s.setInt("c", 4);
    reopen();
    auto& r = store();
    // The key now holds text, so asking for an int gives the default; the earlier 1 must not
    // linger beside it.
    EXPECT_EQ(r.getInt("b", -1), -1);
    // Written in the order b, a, c and returned sorted, with the key written twice listed once
    // with its last value.
    const std::vector<std::pair<std::string, StoredValue>> expected = {
        {"a", 2.5f}, {"b", std::string("now text")}, {"c", std::int32_t{4}}};
    EXPECT_EQ(r.entries(), expected);
}

TEST_P(StoreKinds, KeysAreDataNotSql) {
    // Spliced into a statement, the quote would end the literal and the rest would drop the table.
    // The key "keep" shows that the table is still there.
    const std::string hostile = "x'); DROP TABLE settings; --";
    store().setInt("keep", 1);
    store().setString(hostile, "v");
    store().setInt("", 5);  // the empty key is a key like any other
    reopen();
    EXPECT_EQ(store().getString(hostile, "gone"), "v");
    EXPECT_EQ(store().getInt("keep", 0), 1);
    EXPECT_EQ(store().getInt("", 0), 5);
}

// These are the texts persistent() tests for, and they also become the test name suffixes.
INSTANTIATE_TEST_SUITE_P(Stores, StoreKinds, testing::Values("memory", "sqlite"),
                         [](const auto& info) { return std::string(info.param); });

// --- The file on disk ------------------------------------------------------------------------

using SqliteStore = StoreFiles;

TEST_F(SqliteStore, OpensInWalModeAndWritesNothingWhenReopened) {
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        store->setInt("CurrentLevel", 3);
    }
    // Read after the block above has closed the store, when SQLite has moved the log's contents
    // into the main file. In the header, 2 for both the write and the read version means WAL.
    EXPECT_EQ(readFile(file()).substr(18, 2), std::string("\x02\x02", 2));  // header bytes 18/19: WAL
    const std::string before = readFile(file());
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getInt("CurrentLevel", 0), 3);
        (void)store->entries();
    }
    // Opening, reading and closing must leave every byte alone, so an unconditional schema or
    // version write at open would fail here.
    EXPECT_EQ(readFile(file()), before);
    EXPECT_FALSE(m_log.contains("[store]"));
}

// One way to spoil a database file. It is applied while no store has the file open.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
};

// Names the case in test listings instead of dumping the struct's bytes.
void PrintTo(const Damage& damage, std::ostream* os) {
    *os << damage.name;
}

class DamagedStore : public StoreFiles, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedStore, IsMovedAsideKeptAndAFreshStoreStarts) {
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        // Enough rows to span several pages, so that one page can be spoilt on its own.
        for (int i = 0; i < 300; ++i) store->setString(fmt::format("key{:03}", i), std::string(100, 'x'));
    }
    GetParam().apply(file());
    // Taken after the damage, since these are the bytes the moved file must still hold.
    const std::string damaged = readFile(file());
    // From here on the log holds only what the next open reports.
    m_log.clear();

    auto result = SqliteSettingsStore::open(file());
    ASSERT_TRUE(result.store) << result.error;
    EXPECT_TRUE(result.store->entries().empty());
    ASSERT_FALSE(result.movedAside.empty());
    EXPECT_EQ(result.movedAside.parent_path(), file().parent_path());
    // Only the start of the new name is fixed; what follows the dash is left open.
    EXPECT_NE(result.movedAside.filename().string().find("progress.sqlite3.damaged-"), std::string::npos);
    EXPECT_EQ(readFile(result.movedAside), damaged);
    EXPECT_TRUE(m_log.contains("[store]", platform::LogLevel::Warning));
    EXPECT_TRUE(m_log.contains(result.movedAside.string()));

    // The fresh store is a working one, and the kept copy stays put when it is reopened.
    result.store->setInt("CurrentLevel", 2);
    // Closes the fresh store so that the value is read back from disk by the next one.
    result.store.reset();
    auto again = openStore();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getInt("CurrentLevel", 0), 2);
    EXPECT_EQ(readFile(result.movedAside), damaged);
}

// Three depths of damage: no SQLite header at all, a sound header with a ruined page behind it,
// and a file cut to 4196 bytes, which is the first page and 100 bytes of the second.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStore,
                         testing::Values(Damage{"GarbageBytes",
                                                [](const fs::path& f) {
                                                    std::string junk;
                                                    for (int i = 0; i < 512; ++i) junk += "not a database ";
                                                    writeFile(f, junk);
                                                }},
                                         Damage{"SpoiltPage",
                                                [](const fs::path& f) {
                                                    // Keep the header, overwrite the third page with noise.
                                                    std::string bytes = readFile(f);
                                                    // With more than four pages the third lies inside
                                                    // the file, and the first page with its header stays
                                                    // whole. The arithmetic assumes pages of 4096 bytes.
                                                    ASSERT_GT(bytes.size(), 4u * 4096u);
                                                    for (std::size_t i = 2 * 4096; i < 3 * 4096; ++i)
                                                        bytes[i] = static_cast<char>(i * 7 + 13);
                                                    writeFile(f, bytes);
                                                }},
                                         Damage{"TruncatedFile",
                                                [](const fs::path& f) { fs::resize_file(f, 4096 + 100); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The child opens the store, writes, reports one byte through the pipe and then waits to be
// killed. The parent opens its own store only after the child is gone, so no SQLite connection
// crosses the fork.
TEST_F(SqliteStore, AWriteSurvivesTheWriterBeingKilledRightAfter) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        engine::setConsoleLogging(false);
        auto result = SqliteSettingsStore::open(file());
        if (result.store) {
            result.store->setString("CurrentMoney", "4294967296");
            result.store->setInt("CurrentLevel", 7);
        }
        const char ok = result.store ? 'y' : 'n';
        (void)!::write(fds[1], &ok, 1);
        // The child must not leave this block: returning would close the store properly and run
        // the rest of the test a second time.
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char ok = 0;
    // Blocks until the child has finished its writes. The parent has closed its own write end, so
    // a child that dies early gives 0 bytes here instead of a hang.
    const auto got = ::read(fds[0], &ok, 1);
    ::close(fds[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Checked only after the child has been killed and reaped, so a failure here leaves no process
    // behind.
    ASSERT_EQ(got, 1);
    ASSERT_EQ(ok, 'y');
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The writer never closed the store, so the data is only in the write-ahead log.
    EXPECT_TRUE(fs::exists(withSuffix(file(), "-wal")));

    // Opening replays the write-ahead log the killed process left.
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getString("CurrentMoney", "0"), "4294967296");
    EXPECT_EQ(store->getInt("CurrentLevel", 1), 7);
}

TEST_F(SqliteStore, APlaceThatCannotHoldTheStoreGivesAnErrorNotACrash) {
    writeFile(m_dir.path() / "plain-file", "x");
    fs::create_directory(file());  // a folder where the database should be is left alone
    // The first path has a regular file where a folder is needed, the second is itself a folder.
    // Both must give an error that names the path, and the folder must not be moved aside like a
    // damaged file.
    for (const fs::path& where : {m_dir.path() / "plain-file" / "progress.sqlite3", file()}) {
        m_log.clear();
        auto result = SqliteSettingsStore::open(where);
        EXPECT_FALSE(result.store);
        EXPECT_NE(result.error.find(where.string()), std::string::npos) << result.error;
        EXPECT_TRUE(m_log.contains("[store]", platform::LogLevel::Error));
    }
    EXPECT_TRUE(fs::is_directory(file()));
}

// --- Save folder -----------------------------------------------------------------------------

class SaveFolder : public StoreFiles {
  protected:
    std::string sub(const char* name) const { return (m_dir.path() / name).string(); }
};

TEST_F(SaveFolder, ResolvesInOrderAndCreatesTheFolder) {
    struct Case {
        engine::SaveDirSources sources;
        std::string expected;
    };
    // The first usable source wins. The first two are taken as they are, while the other two get a
    // subfolder. An unset variable (nullopt) or an empty or relative third source falls through to
    // the next; "home2" has not been created by an earlier case.
    const Case cases[] = {
        {{sub("cli"), sub("env"), sub("xdg"), sub("home")}, sub("cli")},
        {{"", sub("env"), sub("xdg"), sub("home")}, sub("env")},
        {{"", std::nullopt, sub("xdg"), sub("home")}, sub("xdg") + "/holdfast"},
        {{"", std::nullopt, "", sub("home")}, sub("home") + "/.local/share/holdfast"},
        {{"", std::nullopt, "relative/xdg", sub("home2")}, sub("home2") + "/.local/share/holdfast"},
    };
    for (const auto& c : cases) {
        const auto result = engine::resolveSaveDir(c.sources);
        EXPECT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.dir, fs::path(c.expected));
        EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
    }
    EXPECT_FALSE(engine::resolveSaveDir(engine::SaveDirSources{}).ok());
    // Set but empty is a mistake, never a way to the player's own progress.
    const auto empty = engine::resolveSaveDir(engine::SaveDirSources{"", "", sub("xdg"), sub("home")});
    EXPECT_FALSE(empty.ok());
    EXPECT_NE(empty.error.find("HOLDFAST_SAVE_DIR"), std::string::npos) << empty.error;
}

TEST_F(SaveFolder, ReadsTheEnvironmentWhenNoFolderIsGiven) {
    const char* old = std::getenv("HOLDFAST_SAVE_DIR");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // run.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("HOLDFAST_SAVE_DIR", sub("from-env").c_str(), 1);
    const auto fromEnv = engine::resolveSaveDir();
    // Both results are taken while the variable is set; it is restored before anything is checked,
    // so later tests see the old environment.
    const auto explicitWins = engine::resolveSaveDir(sub("explicit"));
    if (saved)
        ::setenv("HOLDFAST_SAVE_DIR", saved->c_str(), 1);
    else
        ::unsetenv("HOLDFAST_SAVE_DIR");
    EXPECT_EQ(fromEnv.dir, fs::path(sub("from-env")));
    EXPECT_EQ(explicitWins.dir, fs::path(sub("explicit")));
}

TEST_F(SaveFolder, UnusableFolderIsAClearError) {
    writeFile(m_dir.path() / "file", "x");
    const std::string underAFile = sub("file") + "/saves";
    // /proc exists but takes no files, even from root.
    for (const std::string& folder : {underAFile, std::string("/proc")}) {
        m_log.clear();
        engine::SaveDirResult result;
        // The folder is given explicitly and is looked at first, so the error must be about it and
        // not about the empty second source.
        EXPECT_NO_THROW(result = engine::resolveSaveDir(engine::SaveDirSources{folder, "", "", ""}));
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error.find(folder), std::string::npos) << result.error;
        EXPECT_TRUE(m_log.contains("[store]", platform::LogLevel::Error));
    }
}

}  // namespace
