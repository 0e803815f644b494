# Run by `cmake --install` (and so by CPack): installs a library's public
# headers under include/pellax, each include of another public header
# written as a consumer writes it. The tree's sources include from the
# project root ("platform/vcl/Forms.h"); the installed headers say
# <pellax/vcl/Forms.h>, so a consumer needs nothing but the include root
# (/usr/include once packaged) and no folder of ours can shadow its own.
#
#   pellax_install_headers(<stage dir> <destination> "<folder=sub;...>" <header>...)
#
# The rewritten copies are kept in the stage folder of the build tree and
# installed from there with file(INSTALL), which honours DESTDIR and the
# install manifest.
function(pellax_install_headers stage destination roots)
  set(rewritten "")
  foreach(header IN LISTS ARGN)
    file(READ "${header}" text)
    foreach(root IN LISTS roots)
      string(REGEX MATCH "^([^=]+)=(.*)$" pair "${root}")
      set(folder "${CMAKE_MATCH_1}")
      set(sub "${CMAKE_MATCH_2}")
      if(sub STREQUAL "")
        set(to "pellax/")
      else()
        set(to "pellax/${sub}/")
      endif()
      # "folder/Name.h" only: a deeper folder has an entry of its own.
      string(REGEX REPLACE "#include \"${folder}/([A-Za-z0-9_]+\\.h)\"" "#include <${to}\\1>" text "${text}")
    endforeach()
    get_filename_component(name "${header}" NAME)
    set(out "${stage}/${name}")
    # Written only when it changed, so that a reinstall keeps the dates.
    set(old "")
    if(EXISTS "${out}")
      file(READ "${out}" old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE "${out}" "${text}")
    endif()
    list(APPEND rewritten "${out}")
  endforeach()
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${destination}" TYPE FILE FILES ${rewritten})
endfunction()
