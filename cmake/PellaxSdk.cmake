# The SDK: what each library shows the code that links it, and what
# `cmake --install` and the Debian packages put on a machine.
#
#   pellax_library(<target> PUBLIC_HEADERS <pattern>...
#                  [EXPORT_NAME <name>] [OUTPUT_NAME <file name>])
#
# Called by each library folder after its add_library. The target's own
# sources see their whole folder (internal headers included) through a
# link to it; whoever links the target sees only the public headers,
# through one link per header in a folder of the build tree that mirrors
# the tree's layout ("platform/vcl/Forms.h"). Installed, the headers are
# <pellax/vcl/Forms.h> (PELLAX_HEADER_ROOTS below), their includes of one
# another rewritten to match (cmake/PellaxInstallHeaders.cmake). Patterns are globs in the
# library's folder ("*.h", or names), so a new public header is picked up
# without a list to keep in step. A shared library gets its SONAME and
# version from the project version; the target is installed and joins the
# exported set as Pellax::<EXPORT_NAME>.
#
#   pellax_sdk_finish()
#
# Called once at the end of the top-level file: the package and programs'
# install rules, the CMake package, the pkg-config file, the Debian
# packages and the docs target.

# Libraries go to the multiarch folder (lib/x86_64-linux-gnu), as Debian
# keeps them, whatever the prefix. A build tree configured before, with
# GNUInstallDirs' plain "lib" in its cache, is moved over once; after that
# -DCMAKE_INSTALL_LIBDIR=... chooses another folder.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT PELLAX_LIBDIR_MULTIARCH)
  if(NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
    set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE PATH "Object code libraries (LIBDIR)")
  elseif("$CACHE{CMAKE_INSTALL_LIBDIR}" STREQUAL "lib")
    set_property(CACHE CMAKE_INSTALL_LIBDIR PROPERTY VALUE "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
    unset(CMAKE_INSTALL_LIBDIR)
  endif()
  set(PELLAX_LIBDIR_MULTIARCH ON CACHE INTERNAL "CMAKE_INSTALL_LIBDIR was given its multiarch default")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PELLAX_STAGE_DIR ${PROJECT_BINARY_DIR}/pellax-include)
# Consumers include <pellax/...> from the include root: each library
# folder of the tree has its place under include/pellax (the package
# unit's headers, Pellax.h and Version.h, are at the top).
set(PELLAX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
set(PELLAX_HEADER_ROOTS
  platform/win=win platform/vcl=vcl platform/mciapi=mciapi platform/mci=mci
  platform/present=present mplayer2=mplayer2 orvpellax=orvpellax package=)
set(PELLAX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pellax)
# Where a designer finds the package module (libPellax.so, unversioned as
# a package is named).
set(PELLAX_INSTALL_PACKAGEDIR ${CMAKE_INSTALL_LIBDIR}/pellax)
# Debian keeps a package's documents in /usr/share/doc/<package>: the
# README goes with the programs, the API reference with the -doc package.
set(PELLAX_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/pellax-tools)
set(PELLAX_INSTALL_HTMLDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/libpellax-doc/html)
set_property(GLOBAL PROPERTY PELLAX_PUBLIC_HEADERS "")

# Installed programs and libraries find the project's libraries beside
# them, wherever the prefix is.
file(RELATIVE_PATH _pellax_bin_to_lib
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set(PELLAX_PROGRAM_RPATH "$ORIGIN/${_pellax_bin_to_lib}")

function(pellax_library target)
  cmake_parse_arguments(L "" "EXPORT_NAME;OUTPUT_NAME" "PUBLIC_HEADERS" ${ARGN})
  if(NOT TARGET ${target})
    message(FATAL_ERROR "pellax_library: no target ${target}")
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_target_property(type ${target} TYPE)

  set(public ${PELLAX_STAGE_DIR}/${target}/public)
  set(headers "")
  foreach(pattern IN LISTS L_PUBLIC_HEADERS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    if(NOT found)
      message(FATAL_ERROR "pellax_library(${target}): no public header matches ${pattern}")
    endif()
    list(APPEND headers ${found})
  endforeach()
  list(REMOVE_DUPLICATES headers)
  # Links of headers removed since the last configure go with the folder.
  file(REMOVE_RECURSE ${public})
  file(MAKE_DIRECTORY ${public}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${public}/${folder}/${name} SYMBOLIC)
  endforeach()

  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE
      $<BUILD_INTERFACE:${public}> $<INSTALL_INTERFACE:${PELLAX_INSTALL_INCLUDEDIR}>)
  else()
    set(private ${PELLAX_STAGE_DIR}/${target}/private)
    get_filename_component(parent ${private}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${private}/${folder})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${private}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target}
      PRIVATE ${private}
      PUBLIC $<BUILD_INTERFACE:${public}> $<INSTALL_INTERFACE:${PELLAX_INSTALL_INCLUDEDIR}>)
  endif()
  if(L_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${L_OUTPUT_NAME})
  endif()
  if(type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${target} PROPERTIES
      VERSION ${PROJECT_VERSION}
      SOVERSION ${PROJECT_VERSION_MAJOR}
      INSTALL_RPATH "$ORIGIN")
  endif()

  set(sub "")
  set(known FALSE)
  foreach(root IN LISTS PELLAX_HEADER_ROOTS)
    if(root MATCHES "^${folder}=(.*)$")
      set(sub "${CMAKE_MATCH_1}")
      set(known TRUE)
    endif()
  endforeach()
  if(NOT known)
    message(FATAL_ERROR "pellax_library(${target}): ${folder} has no place under include/pellax (PELLAX_HEADER_ROOTS)")
  endif()
  if(sub STREQUAL "")
    set(destination ${CMAKE_INSTALL_INCLUDEDIR}/pellax)
  else()
    set(destination ${CMAKE_INSTALL_INCLUDEDIR}/pellax/${sub})
  endif()
  set(stage ${PROJECT_BINARY_DIR}/sdk/include/${folder})
  file(MAKE_DIRECTORY ${stage})
  install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/PellaxInstallHeaders.cmake\")
    pellax_install_headers(\"${stage}\" \"${destination}\" \"${PELLAX_HEADER_ROOTS}\" ${headers})"
    COMPONENT Development)
  set_property(GLOBAL APPEND PROPERTY PELLAX_PUBLIC_HEADERS ${headers})

  if(L_EXPORT_NAME)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${L_EXPORT_NAME})
    install(TARGETS ${target} EXPORT PellaxTargets
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
      ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  endif()
endfunction()

function(pellax_sdk_finish)
  # The version macros: package/Version.h in the tree, <pellax/Version.h>
  # installed.
  set(version_dir ${PROJECT_BINARY_DIR}/pellax-version)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Version.h.in ${version_dir}/package/Version.h @ONLY)
  target_include_directories(package PUBLIC $<BUILD_INTERFACE:${version_dir}>)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/sdk/include/version)
  install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/PellaxInstallHeaders.cmake\")
    pellax_install_headers(\"${PROJECT_BINARY_DIR}/sdk/include/version\" \"${CMAKE_INSTALL_INCLUDEDIR}/pellax\"
      \"${PELLAX_HEADER_ROOTS}\" ${version_dir}/package/Version.h)"
    COMPONENT Development)
  set_property(GLOBAL APPEND PROPERTY PELLAX_PUBLIC_HEADERS ${version_dir}/package/Version.h)

  # The units MPlayer2 and OrvPellax live in the package library: a program
  # links the package, as one built with runtime packages does, and so
  # shares its classes and resources with a designer that loads it.
  add_library(pellax_sdk_mplayer2 INTERFACE)
  set_target_properties(pellax_sdk_mplayer2 PROPERTIES EXPORT_NAME MPlayer2)
  target_link_libraries(pellax_sdk_mplayer2 INTERFACE package)
  add_library(pellax_sdk_orvpellax INTERFACE)
  set_target_properties(pellax_sdk_orvpellax PROPERTIES EXPORT_NAME OrvPellax)
  target_link_libraries(pellax_sdk_orvpellax INTERFACE pellax_sdk_mplayer2)
  install(TARGETS pellax_sdk_mplayer2 pellax_sdk_orvpellax EXPORT PellaxTargets)

  # The package module where a designer loads it: the same file as the
  # library programs link, so loading it twice maps it once.
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PELLAX_INSTALL_PACKAGEDIR}\")
    file(MAKE_DIRECTORY \"\${dir}\")
    file(CREATE_LINK \"../libPellax.so.${PROJECT_VERSION_MAJOR}\" \"\${dir}/libPellax.so\" SYMBOLIC)
    message(STATUS \"Installing: \${dir}/libPellax.so\")"
    COMPONENT Runtime)

  foreach(program IN ITEMS pellax_player designer)
    if(TARGET ${program})
      set_target_properties(${program} PROPERTIES INSTALL_RPATH "${PELLAX_PROGRAM_RPATH}")
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
    endif()
  endforeach()
  # The programs' manual pages, desktop entries and icons.
  set(debian ${PROJECT_SOURCE_DIR}/cmake/debian)
  install(FILES ${debian}/man/pellax_player.1 ${debian}/man/pellax-designer.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tools)
  if(TARGET formc)
    install(FILES ${debian}/man/pellax-formc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Development)
  endif()
  # The designer's entry names the package module under the prefix
  # installed to, so it is written at install time.
  install(CODE "
    set(PELLAX_PACKAGE_MODULE \"\${CMAKE_INSTALL_PREFIX}/${PELLAX_INSTALL_PACKAGEDIR}/libPellax.so\")
    configure_file(\"${debian}/pellax-designer.desktop\" \"${PROJECT_BINARY_DIR}/sdk/pellax-designer.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
      FILES \"${debian}/pellax-player.desktop\" \"${PROJECT_BINARY_DIR}/sdk/pellax-designer.desktop\")"
    COMPONENT Tools)
  install(FILES ${debian}/icons/pellax-player.svg ${debian}/icons/pellax-designer.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT Tools)

  file(GLOB resources ${PROJECT_SOURCE_DIR}/resources/*.bmp ${PROJECT_SOURCE_DIR}/resources/*.ico)
  install(FILES ${resources} DESTINATION ${CMAKE_INSTALL_DATADIR}/pellax/resources COMPONENT Runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${PELLAX_INSTALL_DOCDIR} COMPONENT Tools)
  # The API reference, where the docs target has written it.
  install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/html/ DESTINATION ${PELLAX_INSTALL_HTMLDIR}
    COMPONENT Documentation OPTIONAL)

  # The CMake package.
  install(EXPORT PellaxTargets NAMESPACE Pellax:: DESTINATION ${PELLAX_INSTALL_CMAKEDIR}
    COMPONENT Development)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/PellaxConfig.cmake.in
    ${PROJECT_BINARY_DIR}/sdk/PellaxConfig.cmake
    INSTALL_DESTINATION ${PELLAX_INSTALL_CMAKEDIR}
    PATH_VARS PELLAX_INSTALL_INCLUDEDIR PELLAX_INSTALL_PACKAGEDIR)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/sdk/PellaxConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/sdk/PellaxConfig.cmake ${PROJECT_BINARY_DIR}/sdk/PellaxConfigVersion.cmake
    ${PROJECT_SOURCE_DIR}/cmake/PellaxForms.cmake
    DESTINATION ${PELLAX_INSTALL_CMAKEDIR} COMPONENT Development)

  # pkg-config: pellax.pc names every library of the SDK. Its prefix is
  # found from the file's own place, so an install moved elsewhere (or
  # unpacked from the .deb) still answers right.
  file(RELATIVE_PATH pc_to_prefix
    ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(PELLAX_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/pellax.pc.in ${PROJECT_BINARY_DIR}/sdk/pellax.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/sdk/pellax.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT Development)

  include(${PROJECT_SOURCE_DIR}/cmake/PellaxPackaging.cmake)
  include(${PROJECT_SOURCE_DIR}/cmake/PellaxDocs.cmake)
endfunction()
