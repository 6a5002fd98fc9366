# ondrel-fit, beside ondrel-cli where the source is read through FFmpeg's
# libraries (it needs the source's streams), its manual page, and its tests:
# the rate steps and the recipe as functions, real encodes as processes.
get_property(FIT_SOURCE_READING GLOBAL PROPERTY ONDREL_SOURCE_READING)
if(ONDREL_FUZZ)
  return()
endif()
if(NOT FIT_SOURCE_READING)
  message(STATUS "ondrel-fit is skipped: it reads the source's streams and reads each pass's "
    "file back through FFmpeg's libraries, whose development files were not found "
    "(Debian: libavformat-dev libavcodec-dev libavutil-dev pkg-config)")
  return()
endif()

add_library(fit_core STATIC fit/fit_options.cpp fit/plan.cpp fit/rate_steps.cpp
  fit/ffmpeg_child.cpp fit/stop_signals.cpp fit/temporaries.cpp fit/run_fit.cpp)
target_link_libraries(fit_core PUBLIC console source_probe)
target_compile_options(fit_core PRIVATE -fno-exceptions -fno-rtti)
# The thread that waits for the stop signals.
find_package(Threads REQUIRED)
target_link_libraries(fit_core PUBLIC Threads::Threads)

add_executable(ondrel-fit fit/main.cpp)
target_link_libraries(ondrel-fit PRIVATE fit_core)
target_compile_options(ondrel-fit PRIVATE -fno-exceptions -fno-rtti)
target_link_options(ondrel-fit PRIVATE -Wl,--as-needed)

configure_file(fit/ondrel-fit.1.in ondrel-fit.1 @ONLY)
install(TARGETS ondrel-fit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/ondrel-fit.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(NOT ONDREL_BUILD_TESTS)
  return()
endif()
add_executable(fit_tests tests/fit/rate_steps_test.cpp tests/fit/encode_recipe_test.cpp
  tests/fit/frame_timing_test.cpp tests/fit/fit_plan_test.cpp)
target_link_libraries(fit_tests PRIVATE fit_core GTest::gtest_main)
add_test(NAME fit_tests COMMAND fit_tests)

# Real encodes, one test each so that they run side by side.
foreach(case avi_h264_ac3 mkv_h264_aac mp4_h264_ac3 mkv_hevc_ac3 mp4_hevc_aac mp4_h264_kept_and_new
        over_after_two_pass ts_h264_ac3 m2ts_h264_aac mts_h264_ac3 no_fit progress_line progress_line_at_once
        old_ffmpeg interrupted failing_ffmpeg existing_output
        term_ignored version_hangs disk_full cut_file crash refused_rate nearest_named_anew
        stale_part folders tmpdir_quoted long_line stdout_closed
        stop_at_source stop_at_version stop_at_audio stop_at_pass1 stop_at_pass2 stop_at_pass2_at_once
        offset_mp4 offset_avi offset_mkv_hevc vfr_mp4 vfr_mkv_hevc vfr_avi_fps damaged_mp4
        avi_gaps_mp4 avi_gaps_avi avi_gaps_mkv_hevc packed_mp4 packed_mkv rate10_mkv cut_mkv cut_avi rate23.976_mp4_hevc one_frame_mkv
        still_frame_mp4 noisy_half_mp4 noisy_half_mkv
        scene_cut_mp4
        vfr_phone_avi vfr_avi_refused scale_auto impossible_target impossible_below_audio
        impossible_below_audio_at_bpp impossible_below_overhead impossible_below_overhead_at_bpp
        impossible_one_frame_avi impossible_one_frame_avi_hevc impossible_minute_less typed_texts)
  add_test(NAME fit_${case} COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/fit/fit_check.py
    $<TARGET_FILE:ondrel-fit> ${CMAKE_BINARY_DIR}/fit ${case})
endforeach()
# The manual page's options and start-up values are those --help prints.
add_test(NAME fit_manual_page COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/cli/manual_test.py
  $<TARGET_FILE:ondrel-fit> ${CMAKE_SOURCE_DIR}/fit/ondrel-fit.1.in 17)
