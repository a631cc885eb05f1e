# Small helpers shared by every CMakeLists of the tree: warnings per target and test registration.

function(sorvik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # GCC 12 at -O3 warns of overlapping copies inside std::string's own concatenation, which
  # cannot overlap (GCC bug 105651); later versions no longer do.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(SORVIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Test code is built for a short compile, not for speed: -O0 without debug information, whatever the
# build type gives the code under test (the sanitizer build, Debug, keeps its debug information for
# the reports' stack traces), and GoogleTest's headers precompiled once (sorvik_test_pch).
function(sorvik_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0 -g0>)
  # Qt's targets compile their users with -fPIC; all test code does, so that the one precompiled
  # header (tests/testsupport) fits every test file.
  if(NOT WIN32)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

# The headers of the test code's one precompiled header (tests/testsupport: sorvik_test_pch).
set(SORVIK_TEST_PCH_HEADERS <gmock/gmock.h> <gtest/gtest.h> <filesystem> <string> <vector>)

# The compiler takes a precompiled header only with the macros it was made with: a test whose
# libraries define macros for their users (the Win32 window's UNICODE) makes its own, every other
# reuses the one of tests/testsupport.
function(sorvik_test_pch target)
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      get_target_property(defs ${lib} INTERFACE_COMPILE_DEFINITIONS)
      if(defs)
        target_precompile_headers(${target} PRIVATE ${SORVIK_TEST_PCH_HEADERS})
        return()
      endif()
    endif()
  endforeach()
  target_precompile_headers(${target} REUSE_FROM sorvik_test_pch)
endfunction()

# sorvik_add_library(name SOURCES ... LIBS ...): one library per layer.
function(sorvik_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  sorvik_warnings(${name})
  # Nothing of a layer compiles before the layer rules have been checked.
  add_dependencies(${name} sorvik_layer_rules)
endfunction()

# sorvik_add_test(name [QT|CORE] [COST n] SOURCES ... LIBS ...):
# every GoogleTest case becomes its own CTest entry, so each runs in a process of its own with a
# private HOME, XDG folders and TMPDIR. QT gives the test a QApplication (offscreen), CORE a
# QCoreApplication (an event loop, no widgets); DISPLAY (Windows) runs it on the suite's virtual
# display, for tests that show windows. COST, for the suites whose cases wait longest, makes
# ctest start them first even before it has measured them (a fresh build).
#
# On Windows the executable is one CTest entry run under Wine (a Wine process start costs far more
# than a test case), in the build folder's own Wine prefix, which the fixture "wine_prefix" makes.
# Its cases share that one process, so they must not depend on running alone.
function(sorvik_add_test name)
  cmake_parse_arguments(ARG "QT;CORE;DISPLAY" "COST" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(WIN32)
    # CORE needs nothing here: a Windows thread's message queue is there without being made.
    if(ARG_QT)
      message(FATAL_ERROR "${name}: a Qt test has no Windows form")
    endif()
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:sorvik_testmain>)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} sorvik_testsupport GTest::gmock GTest::gtest)
    sorvik_warnings(${name})
    sorvik_test_code(${name})
    sorvik_test_pch(${name} ${ARG_LIBS})
    if(ARG_DISPLAY)
      add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/virtual-display run ${SORVIK_DISPLAY_DIR}
                                    ${PROJECT_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:${name}>)
    else()
      add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "WINEPREFIX=${SORVIK_WINEPREFIX}"
      FIXTURES_REQUIRED wine_prefix
      TIMEOUT 600
      COST ${ARG_COST})
    return()
  endif()
  if(ARG_QT)
    set(main sorvik_testmain_qt)
  elseif(ARG_CORE)
    set(main sorvik_testmain_core)
  else()
    set(main sorvik_testmain)
  endif()
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:${main}>)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} sorvik_testsupport GTest::gmock GTest::gtest)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
  endif()
  sorvik_warnings(${name})
  sorvik_test_code(${name})
  sorvik_test_pch(${name} ${ARG_LIBS})
  # Named by case alone: a parameter's printed value in every ctest line made them unreadable.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    # One entry only: gtest_discover_tests keeps just the first of an ENVIRONMENT list. The
    # source and build folders reach the tests as compile definitions of the test support.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300
               COST ${ARG_COST})
endfunction()
