# The page: holdfast.js and holdfast.wasm, the packed files (holdfast.data: the data folder as /data
# and the two fonts at the paths the text renderer opens) and index.html, all in build/web/page.
set(page_dir "${CMAKE_BINARY_DIR}/page")
add_executable(holdfast web/web_main.cpp)
# The engine's files that only register components (src/engine/CMakeLists.txt) stay in the page.
list(TRANSFORM HOLDFAST_ENGINE_KEEP_SYMBOLS PREPEND ",_" OUTPUT_VARIABLE exported_keeps)
string(JOIN "" exported_keeps ${exported_keeps})
target_link_libraries(holdfast PRIVATE holdfast_warnings holdfast_app holdfast_engine
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,holdfast_game>" holdfast_web_maths)
set(text_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(icon_font /usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf)
target_link_options(holdfast PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=[callMain,FS,IDBFS,UTF8ToString]"
  "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free${exported_keeps}]"
  -lidbfs.js
  "--preload-file=${PROJECT_SOURCE_DIR}/data@/data"
  "--preload-file=${text_font}@${text_font}"
  "--preload-file=${icon_font}@${icon_font}")
# SDL's audio calls two of emscripten's JavaScript helpers that nothing else pulls in (a property:
# link options would have their dollar signs doubled).
set_property(TARGET holdfast APPEND_STRING PROPERTY LINK_FLAGS
  " -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[$autoResumeAudioContext,$dynCall]")
# A changed data file is packed again.
file(GLOB_RECURSE data_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/*")
set_target_properties(holdfast PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${page_dir}" SUFFIX ".js"
  LINK_DEPENDS "${data_files};${PROJECT_SOURCE_DIR}/src/engine/web/page_library.js")
# The page itself and the remote settings a published page starts with (edit the copy; without one:
# the defaults), copied again whenever they change.
add_custom_command(OUTPUT "${page_dir}/index.html" "${page_dir}/remote-config.json"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/web/index.html" "${page_dir}/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/web/remote-config.json" "${page_dir}/remote-config.json"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/web/index.html" "${CMAKE_CURRENT_SOURCE_DIR}/web/remote-config.json")
add_custom_target(holdfast_page_files ALL DEPENDS "${page_dir}/index.html" "${page_dir}/remote-config.json")
