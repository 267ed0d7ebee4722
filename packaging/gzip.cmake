# cmake -DIN=file -DOUT=file.gz -P gzip.cmake
# Compresses IN with no file name or time stamp in the header (the same bytes on every build),
# writing beside OUT and renaming into place.
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9 -n -c ${IN} OUTPUT_FILE ${OUT}.part RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.part)
  message(FATAL_ERROR "gzip ${IN} failed: ${rc}")
endif()
file(RENAME ${OUT}.part ${OUT})
