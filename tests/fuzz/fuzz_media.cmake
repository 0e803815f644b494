pellax_add_fuzzer(NAME fuzz_media SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_media.cpp LIBS platform_mci fuzzsupport)
