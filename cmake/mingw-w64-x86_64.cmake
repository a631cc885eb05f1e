# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix thread model), tested under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SORVIK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SORVIK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SORVIK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SORVIK_MINGW_PREFIX}-windres)
set(CMAKE_AR ${SORVIK_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${SORVIK_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${SORVIK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static, the C++ runtime and winpthreads included: no DLL beside the executables but
# Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Every Windows executable runs on this machine through Wine, in the build folder's own prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
