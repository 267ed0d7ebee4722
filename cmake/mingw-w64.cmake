# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers (g++-mingw-w64-x86-64).
# The posix threads flavour: GCC 12's std::thread and std::mutex exist only there.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTAGPRINT_CORE_ONLY=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAGPRINT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAGPRINT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAGPRINT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAGPRINT_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross sysroot only; programs (cmake's own helpers) from
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TAGPRINT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread go into each .exe, so that it runs on a bare Windows (or
# under Wine) without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# CTest runs the programs it builds under Wine when Wine is there.
find_program(TAGPRINT_WINE NAMES wine wine64)
if(TAGPRINT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAGPRINT_WINE})
endif()
