// Files the command line names for the program to write never land on the game's own files in the save
// folder, whatever path or link names them, and solve finds a folder it cannot write in before it
// searches.
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/output_guard.h"
#include "app/program_run.h"

namespace {

using namespace program_run;

// Joins the store and its write-ahead log into one string, with a bar after each, so one
// comparison catches a change to either. The log counts because SQLite may hold committed changes
// there that the main file does not have yet.
std::string bytesOf(const fs::path& folder) {
    std::string all;
    for (const char* name : {"progress.sqlite3", "progress.sqlite3-wal"}) all += slurp(folder / name) + "|";
    return all;
}

// One setup run fills a store, then each row runs the program against it and expects a refusal.
// The store's bytes are compared after every row, so a row that changes them is reported under its
// own arguments.
TEST(OutputGuard, OutputsNamingTheGamesOwnFilesAreRefusedBeforeTheRunAndLeaveThemAsTheyWere) {
    TempDir tmp;
    const fs::path save = tmp.path / "save";
    // Progress worth keeping: a first run makes the store, with coins in it.
    const fs::path script = tmp.path / "coins.json";
    std::ofstream(script) << R"({"store": {"CurrentMoney": {"string": "1000"}}, "events": []})";
    // This must succeed before the links are made: a hard link needs an existing target, and the
    // later byte comparison needs a real store.
    ASSERT_EQ(
        run("--headless --frames 2 --save-dir " + quoted(save) + " --input " + quoted(script), tmp).status,
        0);
    // Planted by hand with known contents, so that the check after the loop can tell if the row
    // aimed at it wrote there.
    std::ofstream(save / "progress.sqlite3.damaged-20260101T000000Z") << "kept";
    fs::create_symlink(save / "progress.sqlite3", tmp.path / "link.json");
    // The journal does not exist, so this link points at nothing. Writing through it would create
    // the journal, yet a plain existence check on the link reports no file.
    fs::create_symlink(save / "progress.sqlite3-journal", tmp.path / "dangling.json");
    // A hard link has no target path to resolve: its name and folder look harmless, and only the
    // file's identity shows that it is the store.
    fs::create_hard_link(save / "progress.sqlite3", tmp.path / "hard.json");
    // The folder has to exist for the path that goes into it and back out through the dots to
    // resolve to the save folder.
    fs::create_directories(tmp.path / "elsewhere");
    fs::create_symlink(save, tmp.path / "save-link");

    const std::string headless = "--headless --frames 2 --save-dir " + quoted(save);
    const std::string env = "HOLDFAST_SAVE_DIR=" + quoted(save) + " ";
    // The last field is text the error must contain: the option at fault in some rows, the file
    // name in others.
    const struct {
        std::string args, env, says;
    } cases[] = {
        {headless + " --dump " + quoted(save / "progress.sqlite3"), "", "--dump"},
        {headless + " --dump " + quoted(save / "progress.sqlite3-wal"), "", "progress.sqlite3-wal"},
        {headless + " --dump " + quoted(save / "progress.sqlite3-shm"), "", "progress.sqlite3-shm"},
        {headless + " --dump " + quoted(save / "progress.sqlite3-journal"), "", "progress.sqlite3-journal"},
        {headless + " --dump " + quoted(save / "progress.sqlite3.damaged-20260101T000000Z"), "", "damaged"},
        {headless + " --dump " + quoted(save / "analytics.jsonl"), "", "analytics.jsonl"},
        {headless + " --dump " + quoted(save / "notifications.json"), "", "notifications.json"},
        {headless + " --dump " + quoted(tmp.path / "elsewhere" / ".." / "save" / "progress.sqlite3"), "",
         "progress.sqlite3"},
        {headless + " --dump " + quoted(tmp.path / "save-link" / "progress.sqlite3-journal"), "",
         "progress.sqlite3-journal"},
        {headless + " --dump " + quoted(tmp.path / "link.json"), "", "link.json"},
        {headless + " --dump " + quoted(tmp.path / "dangling.json"), "", "dangling.json"},
        {headless + " --dump " + quoted(tmp.path / "hard.json"), "", "hard.json"},
        // The default save folder, as the player has it.
        {"--headless --frames 2 --dump " + quoted(save / "progress.sqlite3"), env, "--dump"},
        {"--frames 1 --screenshot " + quoted(save / "progress.sqlite3"), env, "--screenshot"},
        {"solve --level 1 --out " + quoted(tmp.path / "out") + " --report " +
             quoted(save / "progress.sqlite3"),
         env, "--report"},
        {"solve --level 1 --save-dir " + quoted(save) + " --out " + quoted(tmp.path / "out") + " --report " +
             quoted(tmp.path / "link.json"),
         "", "--report"},
    };
    // Taken once the setup run has ended, and kept for all rows, so damage from an early row
    // cannot become the new reference.
    const std::string before = bytesOf(save);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run(c.args, tmp, c.env);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_NE(r.err.find("expected a file of your own, found the game's own"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("searched"), std::string::npos) << "refused before the search: " << r.out;
        EXPECT_EQ(bytesOf(save), before) << "the store was written over";
        // Three rows lead to this name: directly, through the linked folder and through the
        // dangling link. Merely opening the output for writing would leave the file behind.
        EXPECT_FALSE(fs::exists(save / "progress.sqlite3-journal"));
    }
    EXPECT_EQ(slurp(save / "progress.sqlite3.damaged-20260101T000000Z"), "kept");
    // Files of the player's own are written, in the save folder too; the progress is still there.
    const Result ok = run(headless + " --dump " + quoted(save / "my-dump.json"), tmp);
    ASSERT_EQ(ok.status, 0) << ok.err;
    // This run has no input script, so the 1000 coins in its dump can only come from the store the
    // refused runs left on disk.
    EXPECT_EQ(json::parse(slurp(save / "my-dump.json"))[0]["store"]["CurrentMoney"],
              json({{"string", "1000"}}));
}

// The match is on the bare name and is not a simple prefix test: a damaged copy of the
// notifications belongs to the game, while one ending in .old does not.
TEST(OutputGuard, TheGamesFileNames) {
    for (const char* name :
         {"progress.sqlite3", "progress.sqlite3-wal", "progress.sqlite3-shm", "progress.sqlite3-journal",
          "progress.sqlite3.damaged-20260101T000000Z-2-wal", "analytics.jsonl", "notifications.json",
          "notifications.json.damaged", "holdfast.lock"})
        EXPECT_TRUE(app::isGameFileName(name)) << name;
    for (const char* name : {"dump.json", "progress.json", "analytics.jsonl.bak", "notifications.json.old",
                             "remote-config.json", "screenshot-20260101.png"})
        EXPECT_FALSE(app::isGameFileName(name)) << name;
}

TEST(OutputGuard, SolveRefusesAnOutFolderItCannotWriteInBeforeItSearches) {
    TempDir tmp;
    std::vector<fs::path> folders = {"/proc"};  // no file can be made there, not even by root
    const fs::path readOnly = tmp.path / "read-only";
    fs::create_directories(readOnly);
    // Replaces the whole mode: the folder can still be listed and entered, but no file can be
    // created in it.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) folders.push_back(readOnly);  // root writes in it all the same
    for (const fs::path& folder : folders) {
        SCOPED_TRACE(folder);
        const Result r = run("solve --level 1 --out " + quoted(folder), tmp);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_NE(r.err.find("holdfast: cannot write in " + folder.string() + ": "), std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.find("searched"), std::string::npos) << r.out;
    }
    // Gives back write permission, without which an ordinary user could not delete a file left
    // inside. The loop only uses EXPECT checks, so a failed one still reaches this line.
    fs::permissions(readOnly, fs::perms::owner_all);
}

}  // namespace
