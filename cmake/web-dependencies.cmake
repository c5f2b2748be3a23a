# The libraries of the browser build, under the names the native build finds them by. SDL2, SDL2_mixer,
# SDL2_ttf (with freetype), Bullet and SQLite are Debian's sources built for WebAssembly by
# scripts/web.sh into HOLDFAST_WEB_SYSROOT; the header-only ones (spdlog and fmt header-only, glm,
# nlohmann-json, tweeny, stb, CLI11) are copied there from their Debian -dev packages, so that no host
# include folder reaches the WebAssembly compiler.
set(HOLDFAST_WEB_SYSROOT "${PROJECT_SOURCE_DIR}/build/web-deps/sysroot" CACHE PATH
  "Where scripts/web.sh installed the libraries built for WebAssembly")
set(web_include "${HOLDFAST_WEB_SYSROOT}/include")
set(web_lib "${HOLDFAST_WEB_SYSROOT}/lib")
foreach(required "${web_include}/SDL2/SDL.h" "${web_lib}/libSDL2.a" "${web_lib}/libsqlite3.a"
    "${web_lib}/libglibc_maths.a")
  if(NOT EXISTS "${required}")
    message(FATAL_ERROR "${required} is missing: scripts/web.sh --libraries-only builds the web libraries")
  endif()
endforeach()

function(holdfast_web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(arg_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}")
  endif()
  set(libs)
  foreach(lib IN LISTS arg_LIBS)
    list(APPEND libs "${web_lib}/lib${lib}.a")
  endforeach()
  if(libs)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}")
  endif()
  if(arg_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}")
  endif()
endfunction()

holdfast_web_library(fmt::fmt INCLUDES "${web_include}" DEFINES FMT_HEADER_ONLY=1)
holdfast_web_library(spdlog::spdlog INCLUDES "${web_include}" DEFINES SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL
  FMT_HEADER_ONLY=1)
holdfast_web_library(glm::glm INCLUDES "${web_include}")
holdfast_web_library(nlohmann_json::nlohmann_json INCLUDES "${web_include}")
holdfast_web_library(CLI11::CLI11 INCLUDES "${web_include}")
holdfast_web_library(PkgConfig::STB INCLUDES "${web_include}/stb")
holdfast_web_library(SQLite::SQLite3 INCLUDES "${web_include}" LIBS sqlite3)
holdfast_web_library(Threads::Threads)
set(TWEENY_INCLUDE_DIR "${web_include}")
set(BULLET_INCLUDE_DIRS "${web_include}/bullet")
set(BULLET_DEFINITIONS)
set(BULLET_LIBRARIES "${web_lib}/libBulletDynamics.a;${web_lib}/libBulletCollision.a;${web_lib}/libLinearMath.a")

# glibc's single-precision maths in place of the C library's: the page computes what the desktop
# build computes (scripts/web.sh says why and how it is built).
holdfast_web_library(holdfast_web_maths LIBS glibc_maths)

# SDL is linked in (a page cannot open libraries at run time). The headers are included as <SDL.h>.
holdfast_web_library(holdfast_web_sdl INCLUDES "${web_include}/SDL2;${web_include}"
  LIBS "SDL2_ttf;freetype;SDL2_mixer;SDL2")
add_library(holdfast_sdl_headers INTERFACE)
target_include_directories(holdfast_sdl_headers SYSTEM INTERFACE "${web_include}/SDL2" "${web_include}")

# libc++ of emcc 3.1.6 has coroutines only as <experimental/coroutine> and lacks a few C++20 library
# parts: src/engine/web/compat gives them their standard names.
add_library(holdfast_web_compat INTERFACE)
target_include_directories(holdfast_web_compat SYSTEM INTERFACE "${PROJECT_SOURCE_DIR}/src/engine/web/compat")
target_compile_options(holdfast_web_compat INTERFACE -Wno-deprecated-experimental-coroutine
  "SHELL:-include ${PROJECT_SOURCE_DIR}/src/engine/web/compat/libcxx_gaps.h")
link_libraries(holdfast_web_compat)

# The game's self-registering components are kept whole, as in the native build; wasm-ld takes the
# same flags as GNU ld.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
