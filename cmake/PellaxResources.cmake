# Embeds resource files into a library or executable as its module resource
# table (see platform/win/Resource.h).
#
#   pellax_add_resources(TARGET <target> MODULE <ident>
#                        RESOURCES NAME=TYPE:path ...)
#
# TYPE is BITMAP, ICON or RCDATA; a relative path is taken from the calling
# folder. rcgen runs at build time and is rerun when a file changes. The
# target must link platform_win, and a library target must call
# `void PellaxResources_<ident>()` once so that static linking keeps the
# table.
function(pellax_add_resources)
  cmake_parse_arguments(R "" "TARGET;MODULE" "RESOURCES" ${ARGN})
  if(NOT R_TARGET OR NOT TARGET ${R_TARGET})
    message(FATAL_ERROR "pellax_add_resources: TARGET must name an existing target")
  endif()
  if(NOT R_MODULE MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "pellax_add_resources: MODULE must be a C++ identifier, got '${R_MODULE}'")
  endif()
  if(NOT R_RESOURCES)
    message(FATAL_ERROR "pellax_add_resources: no RESOURCES given")
  endif()

  set(args "")
  set(files "")
  foreach(entry IN LISTS R_RESOURCES)
    if(NOT entry MATCHES "^([A-Za-z0-9_]+)=(BITMAP|ICON|RCDATA):(.+)$")
      message(FATAL_ERROR "pellax_add_resources: expected NAME=BITMAP|ICON|RCDATA:path, got '${entry}'")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(type ${CMAKE_MATCH_2})
    set(path ${CMAKE_MATCH_3})
    if(NOT IS_ABSOLUTE "${path}")
      set(path "${CMAKE_CURRENT_SOURCE_DIR}/${path}")
    endif()
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "pellax_add_resources: ${name}: no file ${path}")
    endif()
    list(APPEND args "${name}=${type}:${path}")
    list(APPEND files "${path}")
  endforeach()

  set(output "${CMAKE_CURRENT_BINARY_DIR}/pellax_resources_${R_MODULE}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND rcgen --module ${R_MODULE} --output "${output}" ${args}
    DEPENDS rcgen ${files}
    COMMENT "Embedding the resources of module ${R_MODULE}"
    VERBATIM)
  target_sources(${R_TARGET} PRIVATE "${output}")
endfunction()
