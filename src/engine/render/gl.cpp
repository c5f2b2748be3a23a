/*
 * Fills the global table of GL functions by asking SDL for each name, which needs a current
 * context.
 */
#include "engine/render/gl.h"

#include "engine/sdl/sdl_library.h"
#include "platform/log.h"

namespace engine {

GlApi gl;

bool loadGl() {
    const sdl::Sdl2* sdlApi = sdl::sdl2().api;
    if (!sdlApi) {
        platform::Log::error("[render] no GL without SDL: " + sdl::sdl2().error);
        return false;
    }
    // Loaded into a local table first, so a missing function leaves the global gl as it was
    // instead of half filled.
    GlApi loaded;
#define HF_GL_LOAD(type, name)                                                   \
    loaded.name = reinterpret_cast<type>(sdlApi->GL_GetProcAddress("gl" #name)); \
    if (!loaded.name) {                                                          \
        platform::Log::error("[render] the GL context has no gl" #name);         \
        return false;                                                            \
    }
    HF_GL_FUNCTIONS(HF_GL_LOAD)
#undef HF_GL_LOAD
    gl = loaded;
    return true;
}

}  // namespace engine
