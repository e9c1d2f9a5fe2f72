# Puts the static site together: BUILD/site/ (the page, the game's .js and
# .wasm, its files under data/ with their list) and BUILD/vexhold-web.zip,
# the same folder with index.html at its root, for game portals.
set(site ${BUILD}/site)
file(REMOVE_RECURSE ${site})
file(MAKE_DIRECTORY ${site}/data/bmp ${site}/data/xm)
file(COPY ${SOURCE}/web/index.html ${SOURCE}/web/vexhold-page.js
          ${BUILD}/vexhold.js ${BUILD}/vexhold.wasm DESTINATION ${site})
file(GLOB pictures RELATIVE ${BUILD} ${BUILD}/bmp/*)
file(GLOB modules RELATIVE ${BUILD} ${BUILD}/xm/*)
set(names ${pictures} ${modules})
list(SORT names)
set(list "")
foreach(name IN LISTS names)
  get_filename_component(folder ${name} DIRECTORY)
  file(COPY ${BUILD}/${name} DESTINATION ${site}/data/${folder})
  string(APPEND list "${name}\n")
endforeach()
file(WRITE ${site}/data/files.txt "${list}")

file(GLOB_RECURSE entries RELATIVE ${site} ${site}/*)
list(SORT entries)
file(REMOVE ${BUILD}/vexhold-web.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${BUILD}/vexhold-web.zip --format=zip
                        -- ${entries}
                WORKING_DIRECTORY ${site} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${BUILD}/vexhold-web.zip")
endif()
