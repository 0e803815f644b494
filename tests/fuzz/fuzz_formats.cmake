pellax_add_fuzzer(NAME fuzz_formats SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_formats.cpp LIBS platform_mci)
