# The debug information of the test programs' own sources, where the build
# type asks for full debug information: line tables name the file and line of
# a failure's backtrace, and cost a third less to compile than full -g. The
# libraries under test keep what the build type gives them.
set(PLOTVANE_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-g1>)

# pv_add_test(<name> SOURCES <files...> LIBS <targets...> [QT] [OWN_MAIN] [DISCOVER_LATER]
#             [ENVIRONMENT <VAR=value...>]
#             [PROPERTIES <ctest property> <value>...])
# Builds one GoogleTest program and registers each of its tests with ctest.
# QT marks a test that shows widgets: it runs on the offscreen platform, may
# use the Qt test doubles of tests/support, gets the main of tests/QtTestMain.cpp
# (which builds the QApplication first) and reuses the Qt test programs'
# precompiled headers.
# OWN_MAIN leaves out the main, for a program that brings its own.
# DISCOVER_LATER leaves the registering to the caller, for a program whose
# tests run more than once, each time in another setting.
function(pv_add_test name)
  cmake_parse_arguments(ARG "QT;OWN_MAIN;DISCOVER_LATER" "" "SOURCES;LIBS;ENVIRONMENT;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(main GTest::gtest_main)
  if(ARG_QT)
    set(main pvqttestmain)
  endif()
  if(ARG_OWN_MAIN)
    set(main "")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest ${main} GTest::gmock
                        ${PLOTVANE_SANITIZER_DEFAULTS})
  target_compile_options(${name} PRIVATE ${PLOTVANE_TEST_COMPILE_OPTIONS})
  target_compile_definitions(${name} PRIVATE
    PV_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    PV_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
  set(env ${ARG_ENVIRONMENT})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE pvtestsupport)
    target_precompile_headers(${name} REUSE_FROM pvqttestmain)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT ARG_DISCOVER_LATER)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${env}" ${ARG_PROPERTIES})
  endif()
endfunction()
