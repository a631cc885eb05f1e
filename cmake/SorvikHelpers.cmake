# Small helpers shared by every CMakeLists of the tree: warnings per target and test registration.

function(sorvik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(SORVIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# sorvik_add_library(name SOURCES ... LIBS ...): one library per layer.
function(sorvik_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  sorvik_warnings(${name})
endfunction()

# sorvik_add_test(name [QT|CORE] SOURCES ... LIBS ...):
# every GoogleTest case becomes its own CTest entry, so each runs in a process of its own with a
# private HOME, XDG folders and TMPDIR. QT gives the test a QApplication (offscreen), CORE a
# QCoreApplication (an event loop, no widgets).
function(sorvik_add_test name)
  cmake_parse_arguments(ARG "QT;CORE" "" "SOURCES;LIBS" ${ARGN})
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
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    # One entry only: gtest_discover_tests keeps just the first of an ENVIRONMENT list. The
    # source and build folders reach the tests as compile definitions of the test support.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
endfunction()
