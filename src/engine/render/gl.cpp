#include "engine/render/gl.h"

#include <SDL.h>

#include "platform/log.h"

namespace engine {

GlApi gl;

bool loadGl() {
    GlApi loaded;
#define HF_GL_LOAD(type, name)                                               \
    loaded.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!loaded.name) {                                                      \
        platform::Log::error("[render] the GL context has no gl" #name);     \
        return false;                                                        \
    }
    HF_GL_FUNCTIONS(HF_GL_LOAD)
#undef HF_GL_LOAD
    gl = loaded;
    return true;
}

}  // namespace engine
