# Native build: the command line, and the calculation's tests. scripts/test
# builds it with ONDREL_SANITIZE.
option(ONDREL_SANITIZE "Build everything under AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ONDREL_FUZZ "Build the fuzz targets (needs clang) instead of the tests" OFF)
set(ONDREL_WIN32_CLI "" CACHE FILEPATH "ondrel-cli.exe of a Windows build, tested under Wine")
set(ONDREL_WASI_CLI "" CACHE FILEPATH "ondrel-cli of the WebAssembly build (a WASI command), tested under node")
set(ONDREL_WEB_SITE "" CACHE PATH "The web page's site, as scripts/web builds it, tested under node and Chromium")

set(SANITIZE)
if(ONDREL_SANITIZE OR ONDREL_FUZZ)
  set(SANITIZE -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
               -fno-omit-frame-pointer)
endif()
if(ONDREL_FUZZ)
  list(APPEND SANITIZE -fsanitize=fuzzer-no-link)
endif()
add_compile_options(${ONDREL_WARNINGS} ${SANITIZE})
add_link_options(${SANITIZE})

add_core()

include(cmake/cli.cmake)
# Nothing of libstdc++ is used, so none is loaded. The few functions of libm
# the models call are linked in: mapping the library cost a tenth of the run
# (bench row 5). Without sanitizers, linked as C, so that nothing of the C++
# runtime can creep in.
add_ondrel_cli(LIBRARIES core LINK_OPTIONS -Wl,--as-needed)
if(NOT ONDREL_SANITIZE AND NOT ONDREL_FUZZ)
  target_link_libraries(ondrel-cli PRIVATE cli_core console source_probe core
    -Wl,-Bstatic m -Wl,-Bdynamic)
  set_target_properties(ondrel-cli PROPERTIES LINKER_LANGUAGE C)
  set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")
endif()
include(cmake/fit.cmake)

if(ONDREL_FUZZ)
  include(${CMAKE_SOURCE_DIR}/cmake/fuzz.cmake)
  return()
endif()
if(NOT ONDREL_BUILD_TESTS)
  return()
endif()

# Benchmarks, run by scripts/bench; not tests.
add_executable(bare_print EXCLUDE_FROM_ALL tests/bench/bare_print.c)
add_executable(bench_run EXCLUDE_FROM_ALL tests/bench/bench_run.cpp)

add_subdirectory(${GOOGLETEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)
# Every test program waits for it, and optimising it would double its compile.
target_compile_options(gtest PRIVATE -O0)

add_executable(core_tests
  tests/recalc_cases.cpp
  tests/core/cases_test.cpp
  tests/core/properties_test.cpp
  tests/core/field_text_test.cpp
  tests/core/field_table_test.cpp
  tests/core/model_helpers_test.cpp tests/core/first_pass_log_test.cpp
  tests/core/subtitle_stream_test.cpp tests/core/attached_file_test.cpp
  tests/core/transport_stream_test.cpp
  tests/core/shortest_double_test.cpp tests/core/typed_values_test.cpp
  tests/core/text_fields.cpp)
target_include_directories(core_tests PRIVATE tests)
target_compile_options(core_tests PRIVATE -Wno-missing-field-initializers)
target_link_libraries(core_tests PRIVATE core GTest::gtest_main)
add_test(NAME core_tests COMMAND core_tests)

# The command line as a process: the shared cases, usage errors, the reverse
# round trip and a file over 4 GiB. The same test runs ondrel-cli.exe under
# Wine, with the Windows runtime's rounding of exact decimal ties.
# Not optimised: it tests ondrel-cli, which is, and optimising it (the largest
# test) takes four times as long as compiling it.
function(add_cli_process_test name)
  add_executable(${name} tests/cli/cli_process_test.cpp tests/recalc_cases.cpp)
  target_include_directories(${name} PRIVATE tests)
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers -O0)
  target_link_libraries(${name} PRIVATE core GTest::gtest)
endfunction()
add_cli_process_test(cli_process_tests)
# In shards (GoogleTest's own), which ctest runs at once: its tests are many
# and independent, each running processes.
set(CLI_PROCESS_SHARDS 4)
math(EXPR last_shard "${CLI_PROCESS_SHARDS} - 1")
foreach(shard RANGE ${last_shard})
  add_test(NAME cli_process_tests_${shard} COMMAND cli_process_tests $<TARGET_FILE:ondrel-cli>)
  set_tests_properties(cli_process_tests_${shard} PROPERTIES
    ENVIRONMENT "GTEST_TOTAL_SHARDS=${CLI_PROCESS_SHARDS};GTEST_SHARD_INDEX=${shard}")
endforeach()
# The manual page's options and start-up values are those --help prints.
add_test(NAME cli_manual_page COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/cli/manual_test.py
  $<TARGET_FILE:ondrel-cli> ${CMAKE_SOURCE_DIR}/cli/ondrel-cli.1.in)
# FFmpeg's libraries, where the build reads files through them, are loaded
# only by the runs that read one.
get_property(CLI_SOURCE_READING GLOBAL PROPERTY ONDREL_SOURCE_READING)
# cmake --install puts every file under the prefix, the programs and their
# manual pages among them.
set(installed ${CMAKE_INSTALL_BINDIR}/ondrel-cli ${CMAKE_INSTALL_MANDIR}/man1/ondrel-cli.1)
if(CLI_SOURCE_READING)
  list(APPEND installed ${CMAKE_INSTALL_BINDIR}/ondrel-fit ${CMAKE_INSTALL_MANDIR}/man1/ondrel-fit.1)
endif()
add_test(NAME install_under_prefix COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/cli/install_test.py
  ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/install_check ${installed})
if(CLI_SOURCE_READING)
  add_test(NAME cli_library_loading COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/cli/library_loading_test.py
    ${CMAKE_BINARY_DIR}/library_loading $<TARGET_FILE:ondrel-cli> $<TARGET_FILE:ondrel-fit>)
endif()
# The page's placing of copied audio frames against FFmpeg's own.
if(CLI_SOURCE_READING)
  add_executable(copied_moments_test tests/source/copied_moments_test.cpp)
  get_target_property(libav_includes source_probe INCLUDE_DIRECTORIES)
  target_include_directories(copied_moments_test PRIVATE ${libav_includes})
  target_link_libraries(copied_moments_test PRIVATE source_probe GTest::gtest_main)
  add_test(NAME copied_moments_test COMMAND copied_moments_test)
endif()
# The source reader and --add-file on damaged and hostile files that the test
# makes; with ondrel-cli.exe under Wine, those that a build without FFmpeg's
# libraries reads too, and its refusals.
if(CLI_SOURCE_READING)
  add_test(NAME hostile_sources COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/muxers/hostile_sources.py
    ${CMAKE_BINARY_DIR}/hostile_sources $<TARGET_FILE:ondrel-cli> $<TARGET_FILE:ondrel-fit>)
endif()

if(ONDREL_WIN32_CLI)
  add_cli_process_test(cli_process_tests_msvcrt)
  target_compile_definitions(cli_process_tests_msvcrt PRIVATE ONDREL_TIES_AWAY_FROM_ZERO)
  # In a Wine session of its own: the Windows tree's tests, running at the
  # same time, restart their server.
  add_test(NAME cli_exe_under_wine COMMAND bash ${CMAKE_SOURCE_DIR}/tests/wine/own_session.sh
    ${CMAKE_BINARY_DIR}/wineprefix-cli $<TARGET_FILE:cli_process_tests_msvcrt>
    --reference=$<TARGET_FILE:ondrel-cli> wine ${ONDREL_WIN32_CLI})
  # Wine takes the code page of file names from the locale.
  set_tests_properties(cli_exe_under_wine PROPERTIES ENVIRONMENT LC_ALL=C.UTF-8)
  add_test(NAME hostile_sources_under_wine COMMAND bash ${CMAKE_SOURCE_DIR}/tests/wine/own_session.sh
    ${CMAKE_BINARY_DIR}/wineprefix-hostile python3 ${CMAKE_SOURCE_DIR}/tests/muxers/hostile_sources.py
    ${CMAKE_BINARY_DIR}/hostile_sources_wine $<TARGET_FILE:ondrel-cli> --wine wine ${ONDREL_WIN32_CLI})
  set_tests_properties(hostile_sources_under_wine PROPERTIES ENVIRONMENT LC_ALL=C.UTF-8)
endif()
# The container lines through the WebAssembly build, with wasi-libc's math.
if(ONDREL_WASI_CLI)
  find_program(NODE node REQUIRED)
  add_test(NAME cli_wasi_container_lines COMMAND cli_process_tests --gtest_filter=Lines/ContainerLine.*
    --reference=$<TARGET_FILE:ondrel-cli> ${NODE} --no-warnings
    ${CMAKE_SOURCE_DIR}/tests/cli/wasi_cli.mjs ${ONDREL_WASI_CLI})
endif()

# The container models against files that ffmpeg and mkvmerge really write:
# sources generated once into the build tree, long lengths by looping them.
add_executable(container_predict tests/muxers/container_predict.cpp)
target_link_libraries(container_predict PRIVATE core)
add_test(NAME muxer_check COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/muxers/muxer_check.py
  $<TARGET_FILE:container_predict> ${CMAKE_BINARY_DIR}/muxers)
# The longest test: ctest starts it first.
set_tests_properties(muxer_check PROPERTIES COST 1000)

# The models with the encoder's first pass, against two-pass encodes that
# ffmpeg and mkvmerge mux.
add_test(NAME first_pass_check COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/muxers/first_pass_check.py
  $<TARGET_FILE:ondrel-cli> ${CMAKE_BINARY_DIR}/first_pass)

# The frame reader against ffmpeg's stream copies of damaged files.
add_executable(stream_probe tests/muxers/stream_probe.cpp)
target_link_libraries(stream_probe PRIVATE core)
# With FFmpeg's libraries, --a-file reads other files through them: on the
# same files, they count what the frame reader counts.
set(DAMAGED_LIBRARY_PROBE)
if(CLI_SOURCE_READING)
  add_executable(library_probe tests/muxers/library_probe.cpp)
  target_link_libraries(library_probe PRIVATE source_probe)
  set(DAMAGED_LIBRARY_PROBE $<TARGET_FILE:library_probe>)
endif()
add_test(NAME damaged_audio_check COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/muxers/damaged_check.py
  $<TARGET_FILE:stream_probe> ${CMAKE_BINARY_DIR}/damaged_audio ${DAMAGED_LIBRARY_PROBE})

# The web page (scripts/web builds its site): the shared cases through its
# module under node, the page in headless Chromium with real input, and random
# field scripts through the page, replayed over the page's binding natively
# and checked through ondrel-cli.
if(ONDREL_WEB_SITE)
  find_program(NODE node REQUIRED)
  find_program(PYTHON python3 REQUIRED)
  add_library(page_state STATIC web/page_state.cpp web/page_streams.cpp web/page_results.cpp web/page_subtitles.cpp
    web/page_attachments.cpp web/address_keys.cpp web/file_names.cpp web/size_limits.cpp
    web/page_source.cpp web/page_warnings.cpp)
  target_link_libraries(page_state PUBLIC core)

  add_executable(web_case_dump tests/web/case_dump.cpp tests/recalc_cases.cpp
    tests/core/text_fields.cpp)
  target_include_directories(web_case_dump PRIVATE tests tests/core)
  target_compile_options(web_case_dump PRIVATE -Wno-missing-field-initializers)
  target_link_libraries(web_case_dump PRIVATE page_state GTest::gtest)
  add_test(NAME web_case_dump COMMAND web_case_dump web_cases.json)
  set_tests_properties(web_case_dump PROPERTIES FIXTURES_SETUP web_cases)
  add_test(NAME web_module_cases
    COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tests/web/module_cases.mjs ${ONDREL_WEB_SITE}/ondrel.wasm
            web_cases.json)
  set_tests_properties(web_module_cases PROPERTIES FIXTURES_REQUIRED web_cases)
  add_test(NAME web_module_exports
    COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tests/web/module_exports.mjs ${ONDREL_WEB_SITE}/ondrel.wasm)

  add_test(NAME web_page COMMAND ${PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/page_test.py ${ONDREL_WEB_SITE})
  add_test(NAME web_containers COMMAND ${PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/containers_test.py
                                       ${ONDREL_WEB_SITE} $<TARGET_FILE:ondrel-cli>)
  add_test(NAME web_audio_rows COMMAND ${PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/audio_rows_test.py
                                       ${ONDREL_WEB_SITE} $<TARGET_FILE:ondrel-cli>)
  add_test(NAME web_stream_rows COMMAND ${PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/stream_rows_test.py
                                        ${ONDREL_WEB_SITE} $<TARGET_FILE:ondrel-cli>)
  add_test(NAME web_start COMMAND ${PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/start_test.py
                                  ${ONDREL_WEB_SITE} $<TARGET_FILE:ondrel-cli>)
  add_test(NAME web_typed_text COMMAND ${PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/typed_text_test.py
                                       ${ONDREL_WEB_SITE} $<TARGET_FILE:ondrel-cli>)
  add_test(NAME web_video COMMAND ${PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/video_test.py
                                  ${ONDREL_WEB_SITE} $<TARGET_FILE:ondrel-cli>)
  add_test(NAME web_attachment_rows COMMAND ${PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/attachment_rows_test.py
                                            ${ONDREL_WEB_SITE} $<TARGET_FILE:ondrel-cli>)
  if(TARGET ondrel-fit)
    add_test(NAME web_commands COMMAND ${PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/commands_test.py
                                       ${ONDREL_WEB_SITE} $<TARGET_FILE:ondrel-fit>)
  endif()

  add_test(NAME web_random_scripts
    COMMAND ${PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/random_scripts.py ${ONDREL_WEB_SITE}
            web_scripts.json)
  set_tests_properties(web_random_scripts PROPERTIES FIXTURES_SETUP web_scripts)
  add_executable(web_address_test tests/web/address_test.cpp)
  target_link_libraries(web_address_test PRIVATE page_state GTest::gtest_main)
  add_test(NAME web_address COMMAND web_address_test)
  add_executable(web_plan_choices_test tests/web/plan_choices_test.cpp)
  target_link_libraries(web_plan_choices_test PRIVATE page_state GTest::gtest)
  add_test(NAME web_plan_choices COMMAND web_plan_choices_test $<TARGET_FILE:ondrel-cli>)
  add_executable(web_replay_test tests/web/replay_test.cpp)
  # Not optimised either: what it tests, page_state, is.
  target_compile_options(web_replay_test PRIVATE -O0)
  target_link_libraries(web_replay_test PRIVATE page_state GTest::gtest)
  add_test(NAME web_replay COMMAND web_replay_test web_scripts.json $<TARGET_FILE:ondrel-cli>)
  set_tests_properties(web_replay PROPERTIES FIXTURES_REQUIRED web_scripts)
endif()
