# Runs the layer check on a small tree: library lo in lower/, libraries up
# (on lo) and top (on up) in upper/, each case adding includes and exceptions
# and expecting the configure to pass or to stop with the messages given.
#   cmake -DLAYERS=.../QuarvexLayers.cmake -DWORK=<scratch folder> -P layers_test.cmake

set(src ${WORK}/src)
set(failures 0)

function(layer_case name)
  cmake_parse_arguments(C "" "" "INCLUDES;EXCEPTIONS;EXPECT" ${ARGN})
  file(REMOVE_RECURSE ${src})
  set(files lower/a.h lower/a.cpp lower/only.h upper/b.h upper/b.cpp upper/c.h upper/c.cpp upper/only.h)
  foreach(file IN LISTS files)
    set(text_${file} "#pragma once\n")
  endforeach()
  foreach(include IN LISTS C_INCLUDES)
    string(REPLACE ">" ";" include "${include}")
    list(GET include 0 file)
    list(GET include 1 header)
    string(APPEND text_${file} "#include \"${header}\"\n")
  endforeach()
  foreach(file IN LISTS files)
    file(WRITE ${src}/${file} "${text_${file}}")
  endforeach()
  # upper/b.h is not listed: it is up's by its .cpp; the two only.h have no .cpp
  file(WRITE ${src}/lower/CMakeLists.txt "add_library(lo STATIC a.h a.cpp)\n")
  file(WRITE ${src}/upper/CMakeLists.txt
       "add_library(up STATIC b.cpp)\ntarget_link_libraries(up PUBLIC lo)\n"
       "add_library(top STATIC c.h c.cpp)\ntarget_link_libraries(top PUBLIC up)\n")
  file(WRITE ${src}/map.md "# Map\n\n```layers\nlo  ->\nup  -> lo\ntop -> up\n```\n")
  list(TRANSFORM C_EXCEPTIONS PREPEND "\"")
  list(TRANSFORM C_EXCEPTIONS APPEND "\"")
  list(JOIN C_EXCEPTIONS " " exceptions)
  file(WRITE ${src}/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\nproject(fixture LANGUAGES CXX)\n"
       "add_subdirectory(lower)\nadd_subdirectory(upper)\ninclude(${LAYERS})\n"
       "set(QUARVEX_INCLUDE_EXCEPTIONS ${exceptions})\n"
       "quarvex_check_layers(\${CMAKE_SOURCE_DIR}/map.md \${CMAKE_SOURCE_DIR}/lower \${CMAKE_SOURCE_DIR}/upper)\n")
  # the build folder is kept between cases: the compiler is looked for once
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${WORK}/build RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # the message's lines are wrapped by CMake; compare them joined
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  set(problem "")
  if(NOT C_EXPECT AND NOT result EQUAL 0)
    set(problem "the configure failed")
  elseif(C_EXPECT AND result EQUAL 0)
    set(problem "the configure passed")
  endif()
  foreach(expected IN LISTS C_EXPECT)
    string(FIND "${flat}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND problem "; no \"${expected}\"")
    endif()
  endforeach()
  if(problem)
    message(SEND_ERROR "${name}: ${problem}\n${out}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  else()
    message(STATUS "${name}: as expected")
  endif()
endfunction()

layer_case("includes down the map pass, also two links down and by folder"
           INCLUDES "upper/c.cpp>lower/a.h" "upper/c.cpp>upper/only.h" "upper/b.h>lower/only.h"
                    "upper/only.h>lower/a.h" "lower/a.cpp>lower/only.h")
layer_case("a library including a header of one above it stops the configure"
           INCLUDES "lower/a.cpp>upper/b.h"
           EXPECT "lower/a.cpp (lo) includes \"upper/b.h\" of up, which the library map does not let lo reach")
layer_case("a header not listed is its .cpp's library's, and its own includes are checked"
           INCLUDES "upper/b.h>upper/c.h"
           EXPECT "upper/b.h (up) includes \"upper/c.h\" of top, which the library map does not let up reach")
layer_case("a header without a .cpp is its folder's base library's"
           INCLUDES "lower/a.cpp>upper/only.h" "upper/only.h>upper/c.h"
           EXPECT "lower/a.cpp (lo) includes \"upper/only.h\" of up,"
                  "upper/only.h (up) includes \"upper/c.h\" of top,")
layer_case("an exception lets its one include through"
           INCLUDES "lower/a.cpp>upper/b.h" "lower/a.h>upper/c.h"
           EXCEPTIONS "lower/a.cpp -> upper/b.h"
           EXPECT "lower/a.h (lo) includes \"upper/c.h\" of top")
layer_case("an exception that matches no breach stops the configure"
           INCLUDES "upper/c.cpp>upper/b.h"
           EXCEPTIONS "upper/c.cpp -> upper/b.h"
           EXPECT "the exception \"upper/c.cpp -> upper/b.h\" matches no include that breaks the map")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
