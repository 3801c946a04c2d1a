# pv_add_test(<name> SOURCES <files...> LIBS <targets...> [QT] [ENVIRONMENT <VAR=value...>])
# Builds one GoogleTest program and registers each of its tests with ctest.
# QT marks a test that shows widgets: it runs on the offscreen platform.
function(pv_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    PV_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  set(env ${ARG_ENVIRONMENT})
  if(ARG_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${env}")
endfunction()
