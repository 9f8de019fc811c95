# GoogleTest, and one precompiled header for all tests.

find_package(GTest REQUIRED)
include(GoogleTest)

# Test code is mostly assertion macros, which take long to optimise and gain nothing by it.
set(VELMORA_TEST_OPTIONS -O0)

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "")
add_library(test_headers OBJECT ${PROJECT_BINARY_DIR}/empty.cpp)
target_link_libraries(test_headers PRIVATE GTest::gmock)
target_compile_options(test_headers PRIVATE ${VELMORA_TEST_OPTIONS})
target_precompile_headers(test_headers PRIVATE <gmock/gmock.h> <gtest/gtest.h> <chrono> <filesystem> <fstream> <span>
                          <thread>)
