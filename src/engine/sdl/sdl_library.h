// SDL2, SDL2_ttf and SDL2_mixer, opened when first needed. Only the window, its drawing and the
// mixer call SDL; a headless run does neither, and loading and relocating SDL with the ~80 libraries
// it pulls in (sound servers, X11, Wayland, font and codec libraries) cost more start-up time than
// everything else the loader does. So nothing links them: each library is a table of the functions
// the engine calls, filled by dlopen and dlsym on first use. The types come from SDL's own headers.
#pragma once

#include <string>

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

namespace engine::sdl {

// The functions called, one list per library, named without their prefix (SDL_, TTF_, Mix_). SDL's
// error macros (Mix_GetError, TTF_GetError) are SDL_GetError under another name: use Sdl2::GetError.
// clang-format off
#define HF_SDL2_FUNCTIONS(X) \
    X(ConvertSurfaceFormat) X(CreateWindow) X(DestroyWindow) X(FreeSurface) X(GameControllerClose) \
    X(GameControllerGetAttached) X(GameControllerOpen) X(GameControllerRumble) X(GameControllerUpdate) \
    X(GetCurrentAudioDriver) X(GetCurrentVideoDriver) X(GetError) X(GetMouseState) \
    X(GetWindowDisplayMode) X(GetWindowSize) X(GL_CreateContext) X(GL_DeleteContext) \
    X(GL_GetDrawableSize) X(GL_GetProcAddress) X(GL_SetAttribute) X(GL_SetSwapInterval) \
    X(GL_SwapWindow) X(InitSubSystem) X(IsGameController) X(LockSurface) X(NumJoysticks) \
    X(PollEvent) X(PushEvent) X(QuitSubSystem) X(SetError) X(SetHint) X(SetWindowFullscreen) \
    X(UnlockSurface) X(WaitEventTimeout) X(WasInit) X(getenv)
#define HF_TTF_FUNCTIONS(X) \
    X(CloseFont) X(Init) X(OpenFont) X(Quit) X(RenderUTF8_Blended_Wrapped) X(SetFontWrappedAlign)
#define HF_MIX_FUNCTIONS(X) \
    X(AllocateChannels) X(CloseAudio) X(FreeChunk) X(GetChunk) X(HaltChannel) X(OpenAudioDevice) \
    X(Pause) X(PlayChannel) X(Playing) X(QuickLoad_RAW) X(Resume) X(Volume)
// clang-format on

#define HF_SDL_FIELD(prefix, name) decltype(&::prefix##name) name = nullptr;

/// libSDL2-2.0.so.0: window, events, GL context, surfaces, audio and controller subsystems.
struct Sdl2 {
#define HF_SDL2_FIELD(name) HF_SDL_FIELD(SDL_, name)
    HF_SDL2_FUNCTIONS(HF_SDL2_FIELD)
#undef HF_SDL2_FIELD
};

/// libSDL2_ttf-2.0.so.0: fonts and their text drawn into surfaces.
struct Ttf {
#define HF_TTF_FIELD(name) HF_SDL_FIELD(TTF_, name)
    HF_TTF_FUNCTIONS(HF_TTF_FIELD)
#undef HF_TTF_FIELD
};

/// libSDL2_mixer-2.0.so.0: the audio device and its channels.
struct Mixer {
#define HF_MIX_FIELD(name) HF_SDL_FIELD(Mix_, name)
    HF_MIX_FUNCTIONS(HF_MIX_FIELD)
#undef HF_MIX_FIELD
};

#undef HF_SDL_FIELD

/// A library's table, or why there is none.
template <class Api>
struct Library {
    const Api* api = nullptr;  ///< every function found; null when the library could not be used
    std::string error;         ///< names the library and what was missing (empty when api is set)
};

/// Each library is opened on the first call, once per process, and stays open (SDL keeps threads and
/// exit handlers of its own). Safe to call from any thread. SDL2_ttf and SDL2_mixer need SDL2 too: when
/// it is missing, their error is SDL2's.
const Library<Sdl2>& sdl2();
const Library<Ttf>& ttf();
const Library<Mixer>& mixer();

/// The two steps each table is filled with, open to the tests for libraries and functions that are
/// not there. dlopen of a library by its fixed name; null with `error` naming it when it cannot load.
void* openLibrary(const char* soname, std::string& error);
/// dlsym of one function of an opened library; null with `error` naming both when it is missing.
void* findFunction(void* library, const char* soname, const char* name, std::string& error);

}  // namespace engine::sdl
