# Native build: the calculation against the field stand-in, under the sanitizers.
set(SANITIZE -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
             -fno-omit-frame-pointer)
add_compile_options(-Wall -Wextra -Werror)

option(ONDREL_FUZZ "Build the fuzz target (needs clang) instead of the tests" OFF)
if(ONDREL_FUZZ)
  list(APPEND SANITIZE -fsanitize=fuzzer-no-link)
endif()

add_library(calc_standin STATIC ${CALC_SOURCES} tests/standin/field_standin.cpp)
target_include_directories(calc_standin PUBLIC ${CMAKE_SOURCE_DIR} tests/standin tests)
target_compile_options(calc_standin PRIVATE ${CALC_FLOAT_FLAGS} ${SANITIZE})
target_link_options(calc_standin PUBLIC ${SANITIZE})

if(ONDREL_FUZZ)
  include(${CMAKE_SOURCE_DIR}/cmake/fuzz.cmake)
  return()
endif()

add_subdirectory(${GOOGLETEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)

add_executable(calc_native_tests
  tests/recalc_cases.cpp
  tests/native/recalculation_test.cpp
  tests/native/field_conversions_test.cpp)
target_compile_options(calc_native_tests PRIVATE ${SANITIZE} -Wno-missing-field-initializers)
target_link_libraries(calc_native_tests PRIVATE calc_standin GTest::gtest_main)
add_test(NAME calc_native_tests COMMAND calc_native_tests)
