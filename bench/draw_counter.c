// Counts the GL draw calls and the CPU time of each drawn frame of any build of the game, without
// changing it: loaded with LD_PRELOAD, it hands out stand-ins for the draw functions and glClear when
// the game asks SDL for them (the game opens SDL with dlopen and looks its functions up with dlsym, so
// dlsym is where to step in). A frame starts at each clear of the depth buffer (the scene's, once a
// frame); there it first waits with glFinish until the last frame is drawn, so a frame's CPU time (the
// process's, the rasteriser's threads included) holds all of its drawing. At exit it writes one line
// per frame, "DRAW_CALLS CPU_MILLISECONDS", to the file named by DRAW_COUNT_FILE.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void* (*DlsymFn)(void*, const char*);
typedef void* (*GetProcFn)(const char*);
typedef void (*DrawArraysFn)(unsigned, int, int);
typedef void (*DrawArraysInstancedFn)(unsigned, int, int, int);
typedef void (*DrawElementsFn)(unsigned, int, unsigned, const void*);
typedef void (*DrawElementsInstancedFn)(unsigned, int, unsigned, const void*, int);
typedef void (*ClearFn)(unsigned);
typedef void (*FinishFn)(void);

enum { MaxFrames = 200000 };
static int counts[MaxFrames];
static double cpuMs[MaxFrames];
static double frameStart;
static int frame = -1;  // no frame before the first clear
static GetProcFn realGetProc;
static DrawArraysFn realDrawArrays;
static DrawArraysInstancedFn realDrawArraysInstanced;
static DrawElementsFn realDrawElements;
static DrawElementsInstancedFn realDrawElementsInstanced;
static ClearFn realClear;
static FinishFn realFinish;

static double processCpuMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void counted(void) {
    if (frame >= 0 && frame < MaxFrames) ++counts[frame];
}
static void drawArrays(unsigned mode, int first, int count) {
    counted();
    realDrawArrays(mode, first, count);
}
static void drawArraysInstanced(unsigned mode, int first, int count, int instances) {
    counted();
    realDrawArraysInstanced(mode, first, count, instances);
}
static void drawElements(unsigned mode, int count, unsigned type, const void* indices) {
    counted();
    realDrawElements(mode, count, type, indices);
}
static void drawElementsInstanced(unsigned mode, int count, unsigned type, const void* indices, int n) {
    counted();
    realDrawElementsInstanced(mode, count, type, indices, n);
}
static void clear(unsigned mask) {
    if (mask & 0x100u) {  // GL_DEPTH_BUFFER_BIT
        if (!realFinish) realFinish = (FinishFn)realGetProc("glFinish");
        if (realFinish) realFinish();
        const double now = processCpuMs();
        if (frame >= 0 && frame < MaxFrames) cpuMs[frame] = now - frameStart;
        frameStart = now;
        ++frame;
    }
    realClear(mask);
}

static void* getProc(const char* name) {
    void* f = realGetProc(name);
    if (!f) return f;
    if (!strcmp(name, "glDrawArrays")) return realDrawArrays = (DrawArraysFn)f, (void*)drawArrays;
    if (!strcmp(name, "glDrawArraysInstanced"))
        return realDrawArraysInstanced = (DrawArraysInstancedFn)f, (void*)drawArraysInstanced;
    if (!strcmp(name, "glDrawElements")) return realDrawElements = (DrawElementsFn)f, (void*)drawElements;
    if (!strcmp(name, "glDrawElementsInstanced"))
        return realDrawElementsInstanced = (DrawElementsInstancedFn)f, (void*)drawElementsInstanced;
    if (!strcmp(name, "glClear")) return realClear = (ClearFn)f, (void*)clear;
    return f;
}

void* dlsym(void* handle, const char* name) {
    static DlsymFn real;
    if (!real) real = (DlsymFn)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!real) real = (DlsymFn)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    void* f = real(handle, name);
    if (f && !strcmp(name, "SDL_GL_GetProcAddress")) {
        realGetProc = (GetProcFn)f;
        return (void*)getProc;
    }
    return f;
}

__attribute__((destructor)) static void writeCounts(void) {
    const char* file = getenv("DRAW_COUNT_FILE");
    if (!file) return;
    FILE* out = fopen(file, "w");
    if (!out) return;
    // The last frame has no clear after it: its time is unknown, so it is left out.
    for (int i = 0; i < frame && i < MaxFrames; ++i) fprintf(out, "%d %.3f\n", counts[i], cpuMs[i]);
    fclose(out);
}
