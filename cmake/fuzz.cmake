# The fuzz targets: recalculation passes, the command line, the audio frame
# reader, the subtitle reader and the source reader, over arbitrary input under the sanitizers, with no recovery. ctest
# runs a bounded number of inputs; the README gives the long runs.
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

# Short streams of each format that ffmpeg makes: the frame reader's seeds,
# and whole files that the command line's seeds name.
set(AUDIO_SEEDS ${CMAKE_BINARY_DIR}/audio_seeds)
add_test(NAME audio_seeds
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/muxers/damaged_check.py --seeds
          ${CMAKE_BINARY_DIR}/audio_sources ${AUDIO_SEEDS})
set_tests_properties(audio_seeds PROPERTIES FIXTURES_SETUP audio_seeds)

# The command line over random argument vectors, one argument per line.
add_fuzz_target(cli_fuzz tests/fuzz/cli_fuzz.cpp cli_core 1024 cli_corpus)
target_compile_definitions(cli_fuzz PRIVATE ONDREL_FUZZ_AUDIO_DIR="${AUDIO_SEEDS}/files")
set_tests_properties(cli_fuzz_bounded PROPERTIES FIXTURES_REQUIRED audio_seeds)

# add_reader_fuzz_runs(name corpus seeds fixture formats...): a reader's
# target, and a run of 8 s from each format's seeds, made at test time by
# the fixture, into the build tree's corpus/FORMAT.
function(add_reader_fuzz_runs name corpus seeds fixture)
  add_executable(${name} tests/fuzz/${name}.cpp)
  target_link_libraries(${name} PRIVATE core)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  foreach(format ${ARGN})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/${corpus}/${format})
    add_test(NAME ${name}_${format}
      COMMAND ${name} -max_total_time=8 -max_len=16384
              ${CMAKE_BINARY_DIR}/${corpus}/${format} ${seeds}/${format})
    set_tests_properties(${name}_${format} PROPERTIES FIXTURES_REQUIRED ${fixture} TIMEOUT 120)
  endforeach()
endfunction()

# add_timed_fuzz_run(name library corpus seeds fixture options...): a target
# over the seeds its fixture makes at test time, run for the time its options
# give, new inputs into the build tree's corpus.
function(add_timed_fuzz_run name library corpus seeds fixture)
  add_executable(${name} tests/fuzz/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${library})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/${corpus})
  add_test(NAME ${name} COMMAND ${name} ${ARGN} ${CMAKE_BINARY_DIR}/${corpus} ${seeds})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${fixture} TIMEOUT 120)
endfunction()

# The frame reader: 8 s for each format, 48 s in all.
add_reader_fuzz_runs(audio_stream_fuzz audio_corpus ${AUDIO_SEEDS} audio_seeds
  ac3 eac3 aac mp3-cbr flac opus)

# The subtitle reader, from files that tests/muxers/subtitle_files.py writes.
set(SUBTITLE_SEEDS ${CMAKE_BINARY_DIR}/subtitle_seeds)
add_test(NAME subtitle_seeds
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/muxers/subtitle_files.py --seeds ${SUBTITLE_SEEDS})
set_tests_properties(subtitle_seeds PROPERTIES FIXTURES_SETUP subtitle_seeds)
add_reader_fuzz_runs(subtitle_stream_fuzz subtitle_corpus ${SUBTITLE_SEEDS} subtitle_seeds
  srt ass pgs)

# The first-pass reader, from the logs of short first passes that ffmpeg
# makes with libx264 (0 and 3 B-frames, open GOP) and libx265.
set(FIRST_PASS_SEEDS ${CMAKE_BINARY_DIR}/first_pass_seeds)
add_test(NAME first_pass_seeds
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/fuzz/first_pass_seeds.py ${FIRST_PASS_SEEDS})
set_tests_properties(first_pass_seeds PROPERTIES FIXTURES_SETUP first_pass_seeds)
add_timed_fuzz_run(first_pass_log_fuzz core first_pass_corpus ${FIRST_PASS_SEEDS} first_pass_seeds
  -max_total_time=20 -max_len=16384)

# The source reader with FFmpeg's libraries in the process (the command line's
# targets link the reader that refuses every file), from short files of each
# container that ffmpeg makes, damaged and hostile ones among them.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(LIBAV libavformat libavcodec libavutil)
endif()
if(LIBAV_FOUND)
  add_libav_probe(libav_probe)
  target_include_directories(libav_probe PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(libav_probe PUBLIC core)
  set(PROBE_SEEDS ${CMAKE_BINARY_DIR}/probe_seeds)
  add_test(NAME probe_seeds
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/fuzz/probe_seeds.py ${PROBE_SEEDS})
  set_tests_properties(probe_seeds PROPERTIES FIXTURES_SETUP probe_seeds)
  add_timed_fuzz_run(probe_fuzz libav_probe probe_corpus ${PROBE_SEEDS} probe_seeds
    -max_total_time=30 -max_len=32768 -timeout=10)
endif()
