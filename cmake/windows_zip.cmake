# Puts the Windows build together: BUILD/vexhold-windows.zip holds one
# folder, vexhold-windows/, with the programs, the game's files (bmp/, xm/)
# and how-to-play.txt with Windows' line ends. Every entry gets one fixed
# time, so the same build gives the same zip.
set(folder ${BUILD}/vexhold-windows)
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
file(COPY ${BUILD}/bmp ${BUILD}/xm DESTINATION ${folder})
# PROGRAMS: names without .exe, comma-separated (a list's semicolons would
# split the build tool's command).
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
foreach(program IN LISTS PROGRAMS)
  file(COPY ${BUILD}/${program}.exe DESTINATION ${folder})
endforeach()
file(READ ${SOURCE}/packaging/windows/how-to-play.txt text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${folder}/how-to-play.txt "${text}")

file(GLOB_RECURSE entries RELATIVE ${BUILD} ${folder}/*)
list(SORT entries)
file(REMOVE ${BUILD}/vexhold-windows.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${BUILD}/vexhold-windows.zip --format=zip
                        "--mtime=2026-01-01 00:00:00Z" -- ${entries}
                WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${BUILD}/vexhold-windows.zip")
endif()
