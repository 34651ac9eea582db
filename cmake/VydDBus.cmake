# D-Bus interfaces and activation files of the local servers.
#
# vyd_dbus_interface(<library> XML <file.xml> [NAMESPACE <c++ namespace>] [LIBS <libraries>...])
#   Generates, from the interface XML file beside a server, the header <file>.h with the
#   C++ interfaces (included as "<folder of the XML>/<file>.h") and their D-Bus glue, and
#   builds the glue into the shared library <library>. The server and every client link
#   it; LIBS names the libraries of interfaces that this file refers to.
#
# vyd_dbus_activation(<program> NAME <bus name> [ARGS <arguments>...])
#   Writes the activation file of the built program into build/share/dbus-1/services,
#   the service folder of the buses that tests and scripts/station start.

set(VYD_DBUS_BUILT_SERVICES ${CMAKE_BINARY_DIR}/share/dbus-1/services)

function(vyd_dbus_interface name)
  cmake_parse_arguments(A "" "XML;NAMESPACE" "LIBS" ${ARGN})
  if(NOT A_XML)
    message(FATAL_ERROR "vyd_dbus_interface(${name}): XML is missing")
  endif()
  get_filename_component(xml ${A_XML} ABSOLUTE)
  get_filename_component(stem ${xml} NAME_WE)
  get_filename_component(xmldir ${xml} DIRECTORY)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${xmldir})
  set(gendir ${CMAKE_BINARY_DIR}/gen)
  if(rel STREQUAL "")
    set(include ${stem}.h)
    set(outdir ${gendir})
  else()
    set(include ${rel}/${stem}.h)
    set(outdir ${gendir}/${rel})
  endif()
  if(EXISTS ${xmldir}/${stem}.h)
    message(FATAL_ERROR "vyd_dbus_interface(${name}): ${rel}/${stem}.h exists beside ${stem}.xml and would "
                        "hide the generated header; name the XML file differently (e.g. ${stem}Interfaces.xml)")
  endif()
  set(header ${outdir}/${stem}.h)
  set(source ${outdir}/${stem}DBus.cpp)
  set(nsargs)
  if(A_NAMESPACE)
    set(nsargs --namespace ${A_NAMESPACE})
  endif()
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND vyd_dbusgen --xml ${xml} --header ${header} --source ${source} --include ${include} ${nsargs}
    DEPENDS ${xml} vyd_dbusgen
    COMMENT "Generating the D-Bus interfaces of ${rel}/${stem}.xml"
    VERBATIM)
  add_library(${name} SHARED ${source} ${header})
  vyd_warnings(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${gendir})
  target_link_libraries(${name} PUBLIC vydcomponent ${A_LIBS})
endfunction()

function(vyd_dbus_activation target)
  cmake_parse_arguments(A "" "NAME" "ARGS" ${ARGN})
  set(exec "'$<TARGET_FILE:${target}>'")
  foreach(arg IN LISTS A_ARGS)
    string(APPEND exec " '${arg}'")
  endforeach()
  file(GENERATE OUTPUT ${VYD_DBUS_BUILT_SERVICES}/${A_NAME}.service
       CONTENT "[D-BUS Service]\nName=${A_NAME}\nExec=${exec}\n")
endfunction()
