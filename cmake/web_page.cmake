# The game in a web page: main.cpp and the shared game code over the web
# platform (src/platform/web/web_*.cpp and web_library.js), linked for the
# browser, and the static site around it in build-web/site/ with its zip.
add_executable(vexhold src/game/main.cpp
  src/platform/web/web_display.cpp
  src/platform/web/web_input.cpp
  src/platform/web/web_picture.cpp
  src/platform/web/web_sound.cpp
  src/platform/web/web_system.cpp
  src/platform/web/web_watch.cpp)
target_link_libraries(vexhold PRIVATE vexhold_core wasm_bulk_memory ZLIB::ZLIB)
add_dependencies(vexhold art_assets music_assets)
set(VEXHOLD_WEB_LIBRARY ${PROJECT_SOURCE_DIR}/src/platform/web/web_library.js)
# ASYNCIFY lets the scene loop block as it does on the desktop: it gives
# way only in web_frame_ticks_wait and, at start-up, web_give_way, both
# reached by direct calls only (main, init_game, run_game, scene_run,
# scene_begin, scene_pass, the platform), so indirect calls are left
# uninstrumented (see HACKING.md).
target_link_options(vexhold PRIVATE
  --js-library ${VEXHOLD_WEB_LIBRARY}
  -sASYNCIFY=1 -sASYNCIFY_IMPORTS=[web_frame_ticks_wait,web_give_way] -sASYNCIFY_IGNORE_INDIRECT=1
  -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sINVOKE_RUN=0
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_web_audio_mix,_web_page_code,_web_picture_frame,_web_picture_resize,_web_picture_scale,_web_watch_take,_web_watch_pack,_web_recorded_updates,_free]
  -sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency,ccall,allocateUTF8,UTF8ToString])
set_property(TARGET vexhold APPEND PROPERTY LINK_DEPENDS ${VEXHOLD_WEB_LIBRARY})

set(VEXHOLD_SITE_FILES web/index.html web/vexhold-page.js web/vexhold-settings.js
  web/vexhold-watch.js web/vexhold-audio.js web/vexhold.webmanifest web/vexhold-sw.js)
add_custom_target(web_site ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=${CMAKE_BINARY_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/web_site.cmake
  DEPENDS vexhold icons ${VEXHOLD_SITE_FILES} cmake/web_site.cmake
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Putting the site together in site/ and vexhold-web.zip")
