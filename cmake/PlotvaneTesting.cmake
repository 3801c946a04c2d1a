# pv_add_test(<name> SOURCES <files...> LIBS <targets...> [QT] [OWN_MAIN] [ENVIRONMENT <VAR=value...>]
#             [PROPERTIES <ctest property> <value>...])
# Builds one GoogleTest program and registers each of its tests with ctest.
# QT marks a test that shows widgets: it runs on the offscreen platform and may
# use the Qt test doubles of tests/support.
# OWN_MAIN leaves out GoogleTest's main, for a program that brings its own
# (tests/QtTestMain.cpp, which builds the QApplication first).
function(pv_add_test name)
  cmake_parse_arguments(ARG "QT;OWN_MAIN" "" "SOURCES;LIBS;ENVIRONMENT;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(main GTest::gtest_main)
  if(ARG_OWN_MAIN)
    set(main "")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest ${main} GTest::gmock
                        ${PLOTVANE_SANITIZER_DEFAULTS})
  target_compile_definitions(${name} PRIVATE
    PV_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    PV_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
  set(env ${ARG_ENVIRONMENT})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE pvtestsupport)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${env}" ${ARG_PROPERTIES})
endfunction()
