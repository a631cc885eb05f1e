# The Windows build's test machinery: GoogleTest compiled from Debian's sources, and Wine's prefix.

# Debian's googletest package installs the sources, built here with the cross compiler.
set(SORVIK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest package)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${SORVIK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Test code, so compiled for a short build as the tests themselves are (-O3 here was the Windows
# build's longest step).
foreach(gtest_target gtest gtest_main gmock gmock_main)
  if(TARGET ${gtest_target})
    sorvik_test_code(${gtest_target})
  endif()
endforeach()
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gmock ALIAS gmock)
endif()

# One prefix per build folder, made once (wineboot takes some 20 s), with a wineserver kept running
# while the suite runs: every test process then starts in well under a second.
set(SORVIK_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# The suite's one virtual display. The prefix's server starts its desktop on it, so that the tests
# that show windows can: a desktop started without a display has no window driver.
set(SORVIK_DISPLAY_DIR ${CMAKE_BINARY_DIR}/virtual-display)
add_test(NAME wine_display_start COMMAND ${PROJECT_SOURCE_DIR}/scripts/virtual-display start ${SORVIK_DISPLAY_DIR})
add_test(NAME wine_display_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/virtual-display stop ${SORVIK_DISPLAY_DIR})
set_tests_properties(wine_display_start PROPERTIES FIXTURES_SETUP wine_display TIMEOUT 60)
set_tests_properties(wine_display_stop PROPERTIES FIXTURES_CLEANUP wine_display TIMEOUT 60)
add_test(NAME wine_prefix_start
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix start ${SORVIK_WINEPREFIX} ${SORVIK_DISPLAY_DIR})
add_test(NAME wine_prefix_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix stop ${SORVIK_WINEPREFIX})
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine_prefix FIXTURES_REQUIRED wine_display
                                                  TIMEOUT 300)
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix FIXTURES_REQUIRED wine_display
                                                 TIMEOUT 60)
