// The browser build links SDL2, SDL2_ttf and SDL2_mixer into the page (a page cannot open libraries at
// run time): the tables of src/engine/sdl point straight at the linked functions.
#include <string>

#include "engine/sdl/sdl_library.h"

namespace engine::sdl {

const Library<Sdl2>& sdl2() {
    static const Sdl2 table = [] {
        Sdl2 t;
#define HF_LINK(name) t.name = &::SDL_##name;
        HF_SDL2_FUNCTIONS(HF_LINK)
#undef HF_LINK
        return t;
    }();
    static const Library<Sdl2> library{&table, {}};
    return library;
}

const Library<Ttf>& ttf() {
    static const Ttf table = [] {
        Ttf t;
#define HF_LINK(name) t.name = &::TTF_##name;
        HF_TTF_FUNCTIONS(HF_LINK)
#undef HF_LINK
        return t;
    }();
    static const Library<Ttf> library{&table, {}};
    return library;
}

const Library<Mixer>& mixer() {
    static const Mixer table = [] {
        Mixer t;
#define HF_LINK(name) t.name = &::Mix_##name;
        HF_MIX_FUNCTIONS(HF_LINK)
#undef HF_LINK
        return t;
    }();
    static const Library<Mixer> library{&table, {}};
    return library;
}

void* openLibrary(const char* soname, std::string& error) {
    error = std::string(soname) + " is linked into the page; nothing is opened at run time";
    return nullptr;
}

void* findFunction(void*, const char* soname, const char* name, std::string& error) {
    error = std::string(soname) + " is linked into the page; " + name + " is not looked up";
    return nullptr;
}

}  // namespace engine::sdl
