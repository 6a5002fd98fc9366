# The fuzz target: recalculation passes over arbitrary input, under the
# sanitizers, with no recovery. ctest runs a bounded number of inputs; a long
# run is `build/fuzz/recalc_fuzz -runs=10000000 build/fuzz/corpus tests/fuzz/corpus`.
set(FUZZ_RUNS 600000 CACHE STRING "Inputs for the bounded fuzz run in ctest")

add_executable(recalc_fuzz tests/fuzz/recalc_fuzz.cpp)
target_link_libraries(recalc_fuzz PRIVATE standin)
target_link_options(recalc_fuzz PRIVATE -fsanitize=fuzzer)

# New inputs go to the build tree; the committed seeds are only read.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/corpus)
add_test(NAME recalc_fuzz_bounded
  COMMAND recalc_fuzz -runs=${FUZZ_RUNS} -max_len=4096 ${CMAKE_BINARY_DIR}/corpus
          ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus)
set_tests_properties(recalc_fuzz_bounded PROPERTIES TIMEOUT 600)
