# The SyncTeX reader under libFuzzer, from seeds cut out of the fixture
# document's SyncTeX file (make_synctex_seeds.py).
find_package(ZLIB REQUIRED)
set(synctex_sources ${PROJECT_SOURCE_DIR}/src/synctex.cpp
                    ${PROJECT_SOURCE_DIR}/src/synctex_names.cpp)

add_library(synctex_fuzzing STATIC ${synctex_sources})
target_include_directories(synctex_fuzzing PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(synctex_fuzzing PUBLIC ZLIB::ZLIB open_file text)
target_compile_options(synctex_fuzzing PRIVATE -fsanitize=fuzzer-no-link)
add_executable(synctex_fuzzer synctex_fuzzer.cpp)
target_link_libraries(synctex_fuzzer PRIVATE synctex_fuzzing)
target_link_options(synctex_fuzzer PRIVATE -fsanitize=fuzzer)

add_library(synctex_coverage STATIC ${synctex_sources})
target_include_directories(synctex_coverage PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(synctex_coverage PUBLIC ZLIB::ZLIB open_file text)
target_compile_options(synctex_coverage PRIVATE -fprofile-instr-generate
                                                -fcoverage-mapping)
add_executable(synctex_fuzzer_coverage synctex_fuzzer.cpp)
target_link_libraries(synctex_fuzzer_coverage PRIVATE synctex_coverage)
target_link_options(synctex_fuzzer_coverage PRIVATE -fsanitize=fuzzer
                    -fprofile-instr-generate)

set(PDFJUMP_SYNCTEX_FUZZ_SECONDS 30 CACHE STRING
    "Length of the SyncTeX reader's fuzz test run")
add_test(NAME synctex_fuzz_run
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_run.sh
                 $<TARGET_FILE:synctex_fuzzer>
                 $<TARGET_FILE:synctex_fuzzer_coverage>
                 ${CMAKE_CURRENT_SOURCE_DIR}/synctex_seeds
                 ${CMAKE_CURRENT_BINARY_DIR}/synctex
                 ${PDFJUMP_SYNCTEX_FUZZ_SECONDS} ${synctex_sources})
# Seeds are whole pages of a SyncTeX file.
set_tests_properties(synctex_fuzz_run PROPERTIES TIMEOUT 600
                     ENVIRONMENT FUZZ_MAX_LEN=65536)
