# qv_test(NAME name SOURCES ... LIBS ... [GUI] [TIMEOUT s] [LABELS ...])
# One test executable per subject, run by ctest as one test. GUI tests run
# offscreen.
function(qv_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qv_testsupport GTest::gtest GTest::gmock)
  # tests use the main window's generated ui_form1.h from qv_form
  set_target_properties(${T_NAME} PROPERTIES AUTOUIC OFF)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;QUARVEX_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
