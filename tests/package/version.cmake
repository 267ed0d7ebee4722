# `tagprint --version` answers on the command line: no display, no window, no sheet.
#   cmake -DBINARY=tagprint -DVERSION=x.y.z -DDRIVE_C=folder -P version.cmake
file(REMOVE_RECURSE ${DRIVE_C})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
          --unset=QT_QPA_PLATFORM TAGPRINT_DRIVE_C=${DRIVE_C} ${BINARY} --version
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 30)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--version exited with ${rc}: ${err}")
endif()
if(NOT out STREQUAL "tagprint ${VERSION}\n")
  message(FATAL_ERROR "--version printed \"${out}\", not \"tagprint ${VERSION}\"")
endif()
if(EXISTS ${DRIVE_C})
  message(FATAL_ERROR "--version touched the log folder ${DRIVE_C}")
endif()
