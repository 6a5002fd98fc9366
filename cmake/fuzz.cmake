# The fuzz targets: recalculation passes over arbitrary input, under the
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

# The command line over random argument vectors, one argument per line.
add_executable(cli_fuzz tests/fuzz/cli_fuzz.cpp)
target_link_libraries(cli_fuzz PRIVATE cli_core)
target_link_options(cli_fuzz PRIVATE -fsanitize=fuzzer)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli_corpus)
add_test(NAME cli_fuzz_bounded
  COMMAND cli_fuzz -runs=${FUZZ_RUNS} -max_len=1024 ${CMAKE_BINARY_DIR}/cli_corpus
          ${CMAKE_SOURCE_DIR}/tests/fuzz/cli_corpus)
set_tests_properties(cli_fuzz_bounded PROPERTIES TIMEOUT 600)
