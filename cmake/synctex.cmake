# The SyncTeX reader's unit tests, a small driver and the test against the
# synctex tool; the reader itself is one of the logic libraries.

if(NOT CMAKE_CROSSCOMPILING)
  add_executable(synctex_probe tests/synctex/synctex_probe.cpp)
  target_link_libraries(synctex_probe PRIVATE synctex)

  find_package(GTest)
  if(GTest_FOUND)
    add_executable(synctex_tests src/synctex_test.cpp src/synctex_names_test.cpp)
    target_link_libraries(synctex_tests PRIVATE synctex GTest::gtest_main)
    include(GoogleTest)
    gtest_discover_tests(synctex_tests PROPERTIES LABELS unit)
  endif()

  # Every line of the fixture document, by every form of its name, against
  # the synctex tool on the same freshly compiled files.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME synctex_agreement
           COMMAND Python3::Interpreter
                   ${PROJECT_SOURCE_DIR}/tests/synctex/agreement_test.py
                   $<TARGET_FILE:synctex_probe>
                   ${PROJECT_BINARY_DIR}/synctex_fixture)
  set_tests_properties(synctex_agreement PROPERTIES LABELS synctex
                                                    TIMEOUT 600
    ENVIRONMENT "PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/support")
endif()
