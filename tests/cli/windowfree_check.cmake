# quarvex-cli loads neither Qt Gui nor any widget library: none of Qt Gui, Qt
# Widgets and Qt Print Support is among the shared libraries the program
# needs, directly or indirectly. Its drawing helper quarvex-cli-draw may load
# Qt Gui, no widget library.
#   cmake -DPROGRAM=<path of the program> [-DGUI=ON] -P windowfree_check.cmake
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PROGRAM} RESOLVED_DEPENDENCIES_VAR libraries
     UNRESOLVED_DEPENDENCIES_VAR missing)
get_filename_component(name ${PROGRAM} NAME)
if(GUI)
  set(forbidden "Qt6(Widgets|PrintSupport)")
else()
  set(forbidden "Qt6(Gui|Widgets|PrintSupport)")
endif()
foreach(library IN LISTS libraries missing)
  if(library MATCHES "${forbidden}")
    message(FATAL_ERROR "${name} needs ${library}")
  endif()
endforeach()
message(STATUS "${name} needs none of ${forbidden}")
