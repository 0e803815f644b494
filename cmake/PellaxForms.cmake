# Forms compiled into C++ classes, for applications built against an
# installed Pellax (PellaxConfig.cmake includes this file).
#
#   pellax_add_forms(TARGET <target> FORMS <form file>... [PACKAGES <lib.so>...])
#
# For each form file (Form1.txt, relative paths from the calling folder)
# pellax-formc writes Form1.h into the target's build folder at build time,
# and again whenever the form file changes; the target includes it as
# "Form1.h". The header declares the form's class (TForm1 for a form file
# that says `object Form1: TForm1`) with a pointer member for every
# component and a virtual method for every event method the form names,
# to override. PACKAGES are further component packages whose classes the
# forms use.
function(pellax_add_forms)
  cmake_parse_arguments(F "" "TARGET" "FORMS;PACKAGES" ${ARGN})
  if(NOT F_TARGET OR NOT TARGET ${F_TARGET})
    message(FATAL_ERROR "pellax_add_forms: TARGET must name an existing target")
  endif()
  if(NOT F_FORMS)
    message(FATAL_ERROR "pellax_add_forms: no FORMS given")
  endif()
  if(TARGET Pellax::formc)
    set(formc Pellax::formc)
  else()
    message(FATAL_ERROR "pellax_add_forms: Pellax::formc (pellax-formc) is not installed")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/pellax_forms/${F_TARGET})
  file(MAKE_DIRECTORY ${dir})
  set(package_args "")
  foreach(package IN LISTS F_PACKAGES)
    list(APPEND package_args --package ${package})
  endforeach()
  foreach(form IN LISTS F_FORMS)
    get_filename_component(form ${form} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${form})
      message(FATAL_ERROR "pellax_add_forms: no form file ${form}")
    endif()
    get_filename_component(name ${form} NAME_WE)
    add_custom_command(
      OUTPUT ${dir}/${name}.h
      COMMAND ${formc} ${package_args} ${form} -o ${dir}/${name}.h
      DEPENDS ${form} ${formc} ${F_PACKAGES}
      COMMENT "Compiling the form ${name}"
      VERBATIM)
    target_sources(${F_TARGET} PRIVATE ${dir}/${name}.h)
  endforeach()
  target_include_directories(${F_TARGET} PRIVATE ${dir})
endfunction()
