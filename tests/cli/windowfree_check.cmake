# quarvex-cli loads no widget library: none of Qt Widgets and Qt Print Support
# is among the shared libraries the program needs, directly or indirectly.
#   cmake -DPROGRAM=<path of quarvex-cli> -P windowfree_check.cmake
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PROGRAM} RESOLVED_DEPENDENCIES_VAR libraries
     UNRESOLVED_DEPENDENCIES_VAR missing)
foreach(library IN LISTS libraries missing)
  if(library MATCHES "Qt6(Widgets|PrintSupport)")
    message(FATAL_ERROR "quarvex-cli needs ${library}")
  endif()
endforeach()
message(STATUS "quarvex-cli needs no widget library")
