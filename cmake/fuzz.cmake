# The fuzz targets: recalculation passes, and the command line, over arbitrary
# input under the sanitizers, with no recovery. ctest runs a bounded number of
# inputs; the README gives the long runs.
enable_testing()
set(FUZZ_RUNS 600000 CACHE STRING "Inputs for the bounded fuzz runs in ctest")

# add_fuzz_target(name source library max_len seeds): the target, and its bounded
# run in ctest over the committed seeds in tests/fuzz/<seeds>.
function(add_fuzz_target name source library max_len seeds)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${library})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # New inputs go to the build tree; the committed seeds are only read.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/${seeds})
  add_test(NAME ${name}_bounded
    COMMAND ${name} -runs=${FUZZ_RUNS} -max_len=${max_len} ${CMAKE_BINARY_DIR}/${seeds}
            ${CMAKE_SOURCE_DIR}/tests/fuzz/${seeds})
  set_tests_properties(${name}_bounded PROPERTIES TIMEOUT 600)
endfunction()

add_fuzz_target(recalc_fuzz tests/fuzz/recalc_fuzz.cpp core 4096 corpus)
# The command line over random argument vectors, one argument per line.
add_fuzz_target(cli_fuzz tests/fuzz/cli_fuzz.cpp cli_core 1024 cli_corpus)
