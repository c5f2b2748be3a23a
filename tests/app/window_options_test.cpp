// The window's own options are taken out of the command line before the common parser sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop_run.h"

namespace {

// Each row goes through takeDesktopArguments as a complete command line; the test then compares
// the result, the arguments left over and the options filled in.
TEST(DesktopArguments, WindowOptionsAreTakenOutOfTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::vector<std::string> left;
        std::string screenshot;
        bool fullscreen;
        int width;
        // These defaults let a row leave both fields out; an accepted row that does so expects
        // every to be 0 and count to be 1.
        int every = 0, count = 1;
    };
    const Case cases[] = {
        {{"--fullscreen", "--seed", "3"}, true, {"--seed", "3"}, "", true, 540},
        {{"--screenshot", "a.png", "--frames", "5"}, true, {"--frames", "5"}, "a.png", false, 540},
        {{"--screenshot=b.png", "--window-size", "1080x1920"}, true, {}, "b.png", false, 1080},
        {{"--headless"}, true, {"--headless"}, "", false, 540},
        {{"--screenshot"}, false, {}, "", false, 540},
        {{"--window-size", "wide"}, false, {}, "", false, 540},
        {{"--window-size", "2x2"}, false, {}, "", false, 540},
        {{"--screenshot", "s.png", "--every", "10", "--count=6"}, true, {}, "s.png", false, 540, 10, 6},
        {{"--every", "0"}, false, {}, "", false, 540},
        {{"--count", "3x"}, false, {}, "", false, 540},
        {{"--count"}, false, {}, "", false, 540},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = {"holdfast"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        // The pointers refer to the strings' own buffers, so storage must be complete before the
        // first one is taken; growing it later could move the strings.
        std::vector<char*> argv;
        for (std::string& s : storage) argv.push_back(s.data());
        argv.push_back(nullptr);
        int argc = int(storage.size());
        app::DesktopOptions o;
        testing::internal::CaptureStderr();
        // The call lowers argc to what remains: the first row goes in with 4 (program name,
        // --fullscreen, --seed, 3) and comes out with 3.
        const bool ok = app::takeDesktopArguments(argc, argv.data(), o);
        testing::internal::GetCapturedStderr();
        SCOPED_TRACE(c.args.empty() ? "" : c.args.front());
        EXPECT_EQ(ok, c.ok);
        // A refused command line is checked for its result only, so the other columns of those
        // rows are fillers.
        if (!ok) continue;
        std::vector<std::string> left(argv.begin() + 1, argv.begin() + argc);
        EXPECT_EQ(left, c.left);
        // The terminating null has to move down with the count: in the first row argv[3] held "3"
        // before the call and must be null after it.
        EXPECT_EQ(argv[std::size_t(argc)], nullptr);
        EXPECT_EQ(o.screenshotFile, c.screenshot);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.every, c.every);
        EXPECT_EQ(o.count, c.count);
    }
}

TEST(DesktopArguments, ASeriesNumbersItsPicturesAndASinglePictureKeepsItsName) {
    // The index is padded to three digits and goes before the extension; a count of 1 leaves the
    // name untouched.
    EXPECT_EQ(app::seriesFileName("out/shot.png", 3, 8), "out/shot-003.png");
    EXPECT_EQ(app::seriesFileName("shot", 0, 2), "shot-000.png");
    EXPECT_EQ(app::seriesFileName("out/shot.png", 0, 1), "out/shot.png");
}

}  // namespace
