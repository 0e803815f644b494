# The API reference: `cmake --build build --target docs` writes HTML to
# build/docs/html from the public headers (the ones installed under
# include/pellax). The headers' comments are ordinary // comments;
# tools/doxygen_filter.py hands them to Doxygen as documentation.
# tools/doxygen_warnings.py then fails the target on any warning, and on
# an undocumented public member of the components (mplayer2, orvpellax,
# package); the platform's undocumented members (platform/mciapi, the
# media control interface's declarations, among them) are let through.
find_package(Doxygen QUIET)
find_package(Python3 QUIET COMPONENTS Interpreter)
if(NOT DOXYGEN_FOUND OR NOT Python3_FOUND)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "docs: Doxygen and Python 3 are needed (Debian packages doxygen, python3)"
    COMMAND ${CMAKE_COMMAND} -E false)
  return()
endif()

get_property(PELLAX_DOC_INPUT GLOBAL PROPERTY PELLAX_PUBLIC_HEADERS)
# The main page: a first program, its form and its build.
list(APPEND PELLAX_DOC_INPUT ${PROJECT_SOURCE_DIR}/examples/README.md)
list(JOIN PELLAX_DOC_INPUT " " PELLAX_DOC_INPUT)
set(PELLAX_DOC_FILTER "${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/doxygen_filter.py")
set(PELLAX_DOC_OUT ${PROJECT_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/cmake/Doxyfile.in ${PELLAX_DOC_OUT}/Doxyfile @ONLY)

add_custom_target(docs
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PELLAX_DOC_OUT}/warnings.log
  COMMAND ${DOXYGEN_EXECUTABLE} ${PELLAX_DOC_OUT}/Doxyfile
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/doxygen_warnings.py ${PELLAX_DOC_OUT}/warnings.log
    ${PROJECT_SOURCE_DIR} mplayer2 orvpellax package
  COMMAND ${CMAKE_COMMAND} -E echo "API reference: ${PELLAX_DOC_OUT}/html/index.html"
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Writing the API reference"
  VERBATIM)

# The reference is built by the tests too (label sdk), so a public member
# of the components added without its comment fails there.
if(PELLAX_TESTS AND NOT PELLAX_SANITIZE AND NOT PELLAX_FUZZ)
  add_test(NAME ApiReference COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target docs)
  set_tests_properties(ApiReference PROPERTIES LABELS sdk TIMEOUT 300 RESOURCE_LOCK pellax_docs)
endif()
