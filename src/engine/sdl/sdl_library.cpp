/*
 * Opens the SDL libraries at run time and hands out tables of function pointers. Each accessor
 * fills a static table through load, which opens the library and then looks up every listed
 * function by name. A table is published only when complete; otherwise the accessor keeps
 * returning the error of that first attempt. The font and mixer accessors go through sdl2() first.
 */
#include "engine/sdl/sdl_library.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace engine::sdl {

namespace {

// Debian's run-time names of the three libraries (the packages libsdl2-2.0-0, libsdl2-ttf-2.0-0 and
// libsdl2-mixer-2.0-0); fixed, so nothing from outside chooses what is loaded.
constexpr const char* Sdl2Name = "libSDL2-2.0.so.0";
constexpr const char* TtfName = "libSDL2_ttf-2.0.so.0";
constexpr const char* MixerName = "libSDL2_mixer-2.0.so.0";

// Fills `table` from one library; the library stays loaded even when a function is missing, since a
// library that loaded may already have started threads of its own.
template <class Api, class Fill>
Library<Api> load(const char* soname, Api& table, Fill fill) {
    Library<Api> out;
    void* library = openLibrary(soname, out.error);
    // A failed lookup leaves `table` partly filled, so api stays null and callers must test it
    // before using a function.
    if (library && fill(library, table, out.error)) out.api = &table;
    return out;
}

// The slot's own type supplies the function type for the cast, so each pointer matches the
// declaration in SDL's headers.
template <class Function>
bool find(Function& slot, void* library, const char* soname, const char* name, std::string& error) {
    slot = reinterpret_cast<Function>(findFunction(library, soname, name, error));
    return slot != nullptr;
}

}  // namespace

void* openLibrary(const char* soname, std::string& error) {
    // RTLD_NOW resolves undefined symbols here, so a broken dependency is reported as a load error
    // and not at some later call. RTLD_LOCAL keeps the library's symbols out of the lookup for
    // libraries loaded afterwards.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = fmt::format("{} cannot be loaded: {}; is the Debian package that holds it installed?", soname,
                            why ? why : "no reason given");
    }
    return library;
}

void* findFunction(void* library, const char* soname, const char* name, std::string& error) {
    // Clears any error text left by an earlier call.
    dlerror();
    void* function = dlsym(library, name);
    if (!function)
        error = fmt::format("{} has no function {}; it is older than the one built against", soname, name);
    return function;
}

const Library<Sdl2>& sdl2() {
    // Static because the returned Library points into it. The initialisation of the local static
    // below runs once, and other threads wait for it.
    static Sdl2 table;
    static const Library<Sdl2> library = load(Sdl2Name, table, [](void* lib, Sdl2& t, std::string& error) {
// Expands to one lookup per listed name, so GetError fills t.GetError from "SDL_GetError". The
// first missing function ends the lambda with false.
#define HF_FIND(name) \
    if (!find(t.name, lib, Sdl2Name, "SDL_" #name, error)) return false;
        HF_SDL2_FUNCTIONS(HF_FIND) return true;
#undef HF_FIND
    });
    return library;
}

const Library<Ttf>& ttf() {
    static Ttf table;
    static const Library<Ttf> library = [] {
        // Without SDL2 the font library is not even opened, and the copied error names the real
        // cause.
        if (!sdl2().api) return Library<Ttf>{nullptr, sdl2().error};
        return load(TtfName, table, [](void* lib, Ttf& t, std::string& error) {
#define HF_FIND(name) \
    if (!find(t.name, lib, TtfName, "TTF_" #name, error)) return false;
            HF_TTF_FUNCTIONS(HF_FIND) return true;
#undef HF_FIND
        });
    }();
    return library;
}

const Library<Mixer>& mixer() {
    static Mixer table;
    static const Library<Mixer> library = [] {
        if (!sdl2().api) return Library<Mixer>{nullptr, sdl2().error};
        return load(MixerName, table, [](void* lib, Mixer& t, std::string& error) {
#define HF_FIND(name) \
    if (!find(t.name, lib, MixerName, "Mix_" #name, error)) return false;
            HF_MIX_FUNCTIONS(HF_FIND) return true;
#undef HF_FIND
        });
    }();
    return library;
}

}  // namespace engine::sdl
