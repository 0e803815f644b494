# The Debian packages, built by `ninja -C build deb` (scripts/package.sh
# does it and checks them) after the build:
#   pellax      the libraries, the package module, the programs, the
#               resources and the README
#   pellax-dev  the headers, the CMake package, the pkg-config file and the
#               libraries' development links
# The runtime package's library dependencies come from dpkg-shlibdeps;
# what the libraries load at run time rather than link (GStreamer's
# plugins, the font) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellax)
set(CPACK_PACKAGE_VENDOR "Pellax developers")
set(CPACK_PACKAGE_CONTACT "Pellax developers <pellax@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "media transport bar and fitted video player components")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME pellax)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-dejavu-core")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS
  "gstreamer1.0-plugins-bad, gstreamer1.0-libav, timgm6mb-soundfont")
string(CONCAT CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "media transport bar and fitted video player components\n"
  "The units MPlayer2 (TCustomMediaPlayer, a bar of nine transport buttons\n"
  "driving audio and video devices) and OrvPellax (TKorvelMediaPlayer, video\n"
  "fitted in any container) in the package library Pellax, with the platform\n"
  "they stand on, the player program and the form designer.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME pellax-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The CMake package and pellax.pc find these again for a consumer.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "pellax (= ${PROJECT_VERSION}), pkg-config, libgstreamer1.0-dev, libsdl2-dev, libpng-dev, libfreetype-dev")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "cmake")
string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "media transport bar and fitted video player components: development files\n"
  "What an application needs to build against Pellax: the public headers\n"
  "under /usr/include/pellax, find_package(Pellax) and pkg-config pellax.")

# CPack's configuration goes to build/sdk, not to the top of the build
# tree: there it would make the generator add a target named `package`,
# which is the package library's name.
set(CPACK_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/sdk/CPackConfig.cmake)
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/sdk/CPackSourceConfig.cmake)
include(CPack)

add_custom_target(deb
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${CPACK_OUTPUT_CONFIG_FILE}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Building the Debian packages into ${CPACK_PACKAGE_DIRECTORY}"
  VERBATIM)
