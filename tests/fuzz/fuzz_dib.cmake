pellax_add_fuzzer(NAME fuzz_dib SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_dib.cpp LIBS platform_win)
