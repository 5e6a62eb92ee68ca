# Test executables. Each module's tests sit in its own tests/ folder and become one executable;
# ctest runs every test in its own process, so process-wide state starts fresh in each.
enable_testing()
if(CMAKE_CROSSCOMPILING)
  # No build of GoogleTest for the target system: it is built from Debian's sources (googletest).
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# What the fast tests run, so the sanitizer run can build only that (the target fast_tests).
function(tovi_fast_test_needs)
  set_property(GLOBAL APPEND PROPERTY TOVI_FAST_TEST_TARGETS ${ARGN})
endfunction()

# tovi_add_test(NAME <exe> SOURCES ... LINKS ... [LABEL fast|pulse|xvfb] [TIMEOUT seconds] [LOCK resource]
#               [PREFIX name.])
# LOCK: tests that share one desktop resource (the X display's clipboard) never run at the same time.
# PREFIX: put before each test's name, for suites that several executables share (the os contracts).
# In a cross-build each executable is one test, run whole through the emulator (Wine): listing its
# tests would run it during the build, before the test run has set up its private Wine prefix.
function(tovi_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT;LOCK;PREFIX" "SOURCES;LINKS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL fast)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_LABEL STREQUAL fast)
    tovi_fast_test_needs(${T_NAME})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LINKS} GTest::gmock GTest::gtest_main)
  set(lock)
  if(T_LOCK)
    set(lock RESOURCE_LOCK ${T_LOCK})
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT 600 ${lock})
    return()
  endif()
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_PREFIX}"
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${lock}
    DISCOVERY_TIMEOUT 30)
endfunction()
