# qv_test(NAME name SOURCES ... LIBS ... [GUI] [LOCALES] [TIMEOUT s] [LABELS ...])
# One test executable per subject, run by ctest as one test. GUI tests run
# offscreen. LOCALES marks a test that reads or writes numbers as text: it runs
# twice, under C.UTF-8 and under a decimal-comma locale (de_DE.UTF-8, as
# name_de_DE), and the test program refuses to run when that locale is missing.
function(qv_test)
  cmake_parse_arguments(T "GUI;LOCALES" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qv_testsupport GTest::gtest GTest::gmock)
  # tests use the main window's generated ui_form1.h from qv_form
  set_target_properties(${T_NAME} PROPERTIES AUTOUIC OFF)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;QUARVEX_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set(runs "${T_NAME}|C.UTF-8")
  if(T_LOCALES)
    list(APPEND runs "${T_NAME}_de_DE|de_DE.UTF-8")
  endif()
  foreach(run IN LISTS runs)
    string(REPLACE "|" ";" run "${run}")
    list(GET run 0 test_name)
    list(GET run 1 locale)
    add_test(NAME ${test_name} COMMAND ${T_NAME})
    set_tests_properties(${test_name} PROPERTIES TIMEOUT ${T_TIMEOUT}
                         ENVIRONMENT "${env};LC_ALL=${locale};LANG=${locale};QUARVEX_TEST_LOCALE=${locale}")
    if(T_LABELS)
      set_tests_properties(${test_name} PROPERTIES LABELS "${T_LABELS}")
    endif()
  endforeach()
endfunction()
