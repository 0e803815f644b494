# The Debian packages, built by `ninja -C build deb` (scripts/package.sh
# does it and checks them) into build/packages:
#   libpellax1      the shared libraries and the package module
#   libpellax-dev   headers, the CMake package, pellax.pc, the .so links
#   pellax-tools    the player and the designer
#   libpellax-doc   the API reference (the docs target)
# and the -dbgsym packages of the first three. The install components of
# the same names (Runtime, Development, Tools, Documentation) say what goes
# where; cmake/debian/build-debs.sh stages, strips and packs them.
set(PELLAX_DEB_DIR ${PROJECT_BINARY_DIR}/sdk/debian)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PELLAX_DEB_DIR}/changelog @ONLY)
file(WRITE ${PELLAX_DEB_DIR}/package.env.in
  "VERSION=@PROJECT_VERSION@\nMULTIARCH=@CMAKE_LIBRARY_ARCHITECTURE@\nSRC=@PROJECT_SOURCE_DIR@\n")
configure_file(${PELLAX_DEB_DIR}/package.env.in ${PELLAX_DEB_DIR}/package.env @ONLY)

add_custom_target(deb
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/packages
  COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/debian/build-debs.sh ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/packages
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Building the Debian packages into ${PROJECT_BINARY_DIR}/packages"
  VERBATIM)
if(TARGET docs)
  add_dependencies(deb docs)
endif()
