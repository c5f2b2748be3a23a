// SDL's three libraries, opened at run time: each table fills in full from the installed libraries,
// and a library or a function that is missing is an error that names it instead of a crash.
#include <gtest/gtest.h>

#include "engine/sdl/sdl_library.h"

namespace {

TEST(SdlLibrary, EachTableFillsFromTheInstalledLibraries) {
    const auto& core = engine::sdl::sdl2();
    ASSERT_NE(core.api, nullptr) << core.error;
    EXPECT_EQ(core.error, "");
    const auto& ttf = engine::sdl::ttf();
    ASSERT_NE(ttf.api, nullptr) << ttf.error;
    const auto& mixer = engine::sdl::mixer();
    ASSERT_NE(mixer.api, nullptr) << mixer.error;
    // Loaded once: later calls hand back the same table, and it calls into the library.
    EXPECT_EQ(&engine::sdl::sdl2(), &core);
    EXPECT_NE(core.api->GetError(), nullptr);
    EXPECT_NE(ttf.api->RenderUTF8_Blended_Wrapped, nullptr);
    EXPECT_NE(mixer.api->PlayChannel, nullptr);
}

TEST(SdlLibrary, AMissingLibraryOrFunctionIsNamed) {
    std::string error;
    EXPECT_EQ(engine::sdl::openLibrary("libholdfast-absent-9.so.0", error), nullptr);
    EXPECT_NE(error.find("libholdfast-absent-9.so.0 cannot be loaded"), std::string::npos) << error;

    error.clear();
    void* library = engine::sdl::openLibrary("libSDL2-2.0.so.0", error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_NE(engine::sdl::findFunction(library, "libSDL2-2.0.so.0", "SDL_GetError", error), nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(engine::sdl::findFunction(library, "libSDL2-2.0.so.0", "SDL_NoSuchCall", error), nullptr);
    EXPECT_EQ(error,
              "libSDL2-2.0.so.0 has no function SDL_NoSuchCall; it is older than the one built against");
}

}  // namespace
