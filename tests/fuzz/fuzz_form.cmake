pellax_add_fuzzer(NAME fuzz_form SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_form.cpp LIBS package)
