# cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake: fails when an #include of src/ breaks the layer rules.
#  1. A layer includes only its own headers and those of the layers below it:
#     shell -> harvest -> books -> htmlpars -> support.
#  2. Qt is included only in the Qt folders: the Qt window (src/shell/qt/), the page fetcher's Qt
#     client and timer (src/harvest/http/qt/) and the stand-ins of support that need Qt
#     (src/support/platform/qt/).
#  3. Only the platform folders of support (src/support/platform/posix/, linux/, qt/, win32/), the
#     fetcher's two clients (src/harvest/http/qt/ and src/harvest/http/win32/) and the two thin
#     windows of the shell (src/shell/qt/ and src/shell/win32/) ask which platform they are built
#     for (_WIN32, __linux__, Q_OS_...) or include a system's own headers (<windows.h>, <unistd.h>,
#     <sys/...>, ...). A file at the top of src/support/platform/ is portable like any other: a
#     header that only one platform may include lives in that platform's folder, where rule 4
#     guards it.
#  4. Only those same folders include a header of a platform folder (".../qt/...", ".../win32/...",
#     ".../posix/...", ".../linux/..."): a portable file reaches the platform through the unit's one
#     header above it.
# In tests/, tools/ and bench/ platform-only code lives in a platform folder as in src/: a file
# there that includes Qt lives in a qt/ folder; one that includes a system's own headers or a
# platform folder's header, or asks which platform it is built for, lives in a posix/, linux/, qt/
# or win32/ folder; and a file named for a platform (..._qt..., ..._win32..., ..._posix...,
# ..._linux...) lives in a platform folder.
# The build runs this before it compiles anything (the target sorvik_layer_rules), so a stray
# include fails the build; the tests of tests/layers show that each rule can fail.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake")
endif()

set(layers support htmlpars books harvest shell)
set(system_headers
  windows\\.h winsock2\\.h shellapi\\.h io\\.h direct\\.h
  unistd\\.h fcntl\\.h iconv\\.h dirent\\.h pthread\\.h poll\\.h dlfcn\\.h
  sys/ netinet/ arpa/)
string(JOIN "|" system_pattern ${system_headers})
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${source}")
  list(FIND layers "${layer}" rank)
  if(rank LESS 0)
    continue()
  endif()
  set(in_platform FALSE)
  if(source MATCHES "^support/platform/(posix|linux|qt|win32)/" OR source MATCHES "^(shell|harvest/http)/(qt|win32)/")
    set(in_platform TRUE)
  endif()
  set(qt_allowed FALSE)
  if(source MATCHES "^(shell|harvest/http|support/platform)/qt/")
    set(qt_allowed TRUE)
  endif()

  file(STRINGS ${SOURCE_DIR}/src/${source} lines REGEX "^[ \t]*#[ \t]*(include|if|ifdef|ifndef|elif)")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/")
      list(FIND layers "${CMAKE_MATCH_1}" target_rank)
      if(target_rank GREATER rank)
        list(APPEND faults "src/${source}: ${layer} includes ${CMAKE_MATCH_1}, a layer above it: ${line}")
      endif()
      if(NOT in_platform AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/(qt|win32|posix|linux)/")
        list(APPEND faults "src/${source}: a platform folder's header outside the platform folders: ${line}")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z]*)")
      if(NOT qt_allowed)
        list(APPEND faults "src/${source}: Qt outside the Qt folders: ${line}")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(${system_pattern})")
      if(NOT in_platform)
        list(APPEND faults "src/${source}: a system header outside the platform folders: ${line}")
      endif()
    elseif(line MATCHES "(_WIN32|_WIN64|WIN32|__MINGW|__linux__|__unix__|__APPLE__|_MSC_VER|Q_OS_)")
      if(NOT in_platform)
        list(APPEND faults "src/${source}: a platform test outside the platform folders: ${line}")
      endif()
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE side_sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp)
list(FILTER side_sources EXCLUDE REGEX "^tests/layers/fixtures/")
foreach(source IN LISTS side_sources)
  set(in_platform FALSE)
  if(source MATCHES "/(posix|linux|qt|win32)/")
    set(in_platform TRUE)
  endif()
  set(qt_allowed FALSE)
  if(source MATCHES "/qt/")
    set(qt_allowed TRUE)
  endif()
  get_filename_component(name "${source}" NAME)
  if(NOT in_platform AND name MATCHES "_(posix|linux|qt|win32)[_.]")
    list(APPEND faults "${source}: named for a platform outside a platform folder (posix/, linux/, qt/, win32/)")
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*(include|if|ifdef|ifndef|elif)")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z]*)")
      if(NOT qt_allowed)
        list(APPEND faults "${source}: Qt outside a qt/ folder: ${line}")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(${system_pattern})")
      if(NOT in_platform)
        list(APPEND faults "${source}: a system header outside a platform folder: ${line}")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/(qt|win32|posix|linux)/")
      if(NOT in_platform)
        list(APPEND faults "${source}: a platform folder's header outside a platform folder: ${line}")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include")
    elseif(line MATCHES "(_WIN32|_WIN64|WIN32|__MINGW|__linux__|__unix__|__APPLE__|_MSC_VER|Q_OS_)")
      if(NOT in_platform)
        list(APPEND faults "${source}: a platform test outside a platform folder: ${line}")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Layer rules broken:\n${text}")
endif()
list(LENGTH sources count)
list(LENGTH side_sources side_count)
message(STATUS "Layer rules hold in ${count} files of ${SOURCE_DIR}/src and ${side_count} of its tests, tools and benchmarks")
