pellax_add_fuzzer(NAME fuzz_mci SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_mci.cpp LIBS platform_mci fuzzsupport)
