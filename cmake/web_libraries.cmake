# The web build's libraries: Allegro 4.4's core, DUMB and zlib built for
# WebAssembly by scripts/web.sh into VEXHOLD_WEB_PREFIX (build-web/deps/prefix),
# under the same target names the desktop build takes from pkg-config.
set(VEXHOLD_WEB_PREFIX "" CACHE PATH "Allegro, DUMB and zlib built for WebAssembly (scripts/web.sh)")
foreach(library liballeg.a libdumb.a libaldmb.a libz.a)
  if(NOT EXISTS "${VEXHOLD_WEB_PREFIX}/lib/${library}")
    message(FATAL_ERROR "VEXHOLD_WEB_PREFIX has no ${library}: build the web version with "
      "sh scripts/web.sh")
  endif()
endforeach()

add_library(allegro4 INTERFACE)
target_include_directories(allegro4 SYSTEM INTERFACE ${VEXHOLD_WEB_PREFIX}/include)
target_link_libraries(allegro4 INTERFACE ${VEXHOLD_WEB_PREFIX}/lib/liballeg.a m)
add_library(dumb4 INTERFACE)
target_link_libraries(dumb4 INTERFACE ${VEXHOLD_WEB_PREFIX}/lib/libaldmb.a
  ${VEXHOLD_WEB_PREFIX}/lib/libdumb.a allegro4)
# For the icon tool, which draws the page's icons.
add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${VEXHOLD_WEB_PREFIX}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${VEXHOLD_WEB_PREFIX}/include)

# Programs that run under node (the replay tool and the asset generators,
# which CMake runs through node as the cross-compiling emulator) read and
# write the real file system from the working folder, exit with their own
# status, and compile their wasm at once: emscripten 3.1.6 would otherwise
# fetch() it, which a newer node refuses for a file path.
add_library(web_node_program INTERFACE)
add_library(wasm_bulk_memory STATIC ${PROJECT_SOURCE_DIR}/src/platform/web/wasm_bulk_memory.c)
target_compile_options(wasm_bulk_memory PRIVATE -mbulk-memory)
target_link_libraries(web_node_program INTERFACE wasm_bulk_memory)
target_link_options(web_node_program INTERFACE
  -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0
  -sENVIRONMENT=node)
