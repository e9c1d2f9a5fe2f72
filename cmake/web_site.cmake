# Puts the static site together: BUILD/site/ (the page, its manifest, icons
# and service worker, the game's .js and .wasm, its files under data/ with
# their list) and BUILD/vexhold-web.zip, the same folder with index.html at
# its root, for game portals.
set(site ${BUILD}/site)
file(REMOVE_RECURSE ${site})
file(MAKE_DIRECTORY ${site}/data/bmp ${site}/data/xm ${site}/icons)
file(COPY ${SOURCE}/web/index.html ${SOURCE}/web/vexhold-page.js ${SOURCE}/web/vexhold-settings.js
           ${SOURCE}/web/vexhold-watch.js
          ${SOURCE}/web/vexhold-audio.js
          ${SOURCE}/web/vexhold.webmanifest
          ${BUILD}/vexhold.js ${BUILD}/vexhold.wasm DESTINATION ${site})
file(GLOB icons ${BUILD}/icons/*.png)
file(COPY ${icons} DESTINATION ${site}/icons)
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

# The service worker keeps every other file of the site (not the .gz and
# .br copies below: a browser asks for the file, the host chooses the copy),
# each with its SHA-256, which the worker checks what it keeps against; its
# version is a hash of them all, so any change to any of them is a new build
# to the browser.
file(GLOB_RECURSE kept RELATIVE ${site} ${site}/*)
list(SORT kept)
set(manifest "")
set(quoted "")
foreach(name IN LISTS kept)
  file(SHA256 ${site}/${name} hash)
  string(APPEND manifest "${name} ${hash}\n")
  list(APPEND quoted "'${name}': '${hash}'")
endforeach()
string(SHA256 version "${manifest}")
string(SUBSTRING ${version} 0 16 version)
list(JOIN quoted ",\n  " quoted)
file(READ ${SOURCE}/web/vexhold-sw.js worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
string(REPLACE "@FILES@" "{\n  ${quoted},\n}" worker "${worker}")
file(WRITE ${site}/vexhold-sw.js "${worker}")

# Each file that compresses, gzipped and in Brotli beside it (same name,
# .gz and .br) for hosts that send such copies to browsers that take them,
# web.sh's server among them. gzip's -n keeps the name and time out, so a
# build is the same bytes again.
file(GLOB_RECURSE plain RELATIVE ${site} ${site}/*)
foreach(name IN LISTS plain)
  if(NOT name MATCHES "\\.png$")
    execute_process(COMMAND gzip -9 -n -k -f ${name} WORKING_DIRECTORY ${site}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot gzip ${site}/${name}")
    endif()
    execute_process(COMMAND brotli -q 11 -k -f ${name} WORKING_DIRECTORY ${site}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot compress ${site}/${name} with brotli")
    endif()
  endif()
endforeach()

file(GLOB_RECURSE entries RELATIVE ${site} ${site}/*)
list(SORT entries)
file(REMOVE ${BUILD}/vexhold-web.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${BUILD}/vexhold-web.zip --format=zip
                        -- ${entries}
                WORKING_DIRECTORY ${site} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${BUILD}/vexhold-web.zip")
endif()
