# Each of the program's parts shows its entry point and nothing else: no function or object of
# the program or of the libraries linked into it binds from outside or is bound by it.
#   cmake -DPARTS="a.so=entry;b.so=entry" -P exports.cmake
foreach(part_entry ${PARTS})
  string(REPLACE "=" ";" pair ${part_entry})
  list(GET pair 0 part)
  list(GET pair 1 entry)
  execute_process(COMMAND nm -D --defined-only --format=posix ${part}
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${part}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(shown)
  foreach(line ${lines})
    string(REGEX MATCH "^[^ ]+" name "${line}")
    # The linker's own markers of the image's end, and the compiler's runtime (__asan_...).
    if(name STREQUAL "" OR name MATCHES "^(__|_edata$|_end$|_init$|_fini$)")
      continue()
    endif()
    list(APPEND shown ${name})
  endforeach()
  if(NOT shown STREQUAL entry)
    list(LENGTH shown count)
    message(FATAL_ERROR "${part} shows ${count} symbols, not only ${entry}: ${shown}")
  endif()
endforeach()
