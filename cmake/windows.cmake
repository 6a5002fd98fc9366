# Windows build: the program itself and the test programs that run under Wine.
enable_language(RC)

add_compile_options(-msse2 -mfpmath=sse -mstackrealign ${ONDREL_WARNINGS})
add_compile_definitions(WINVER=0x0501 _WIN32_WINNT=0x0501
  # The system's own printf (msvcrt) formats everything; mingw-w64's would add 20 KB.
  __USE_MINGW_ANSI_STDIO=0)

add_core()

# What both Windows programs share: the float environment, Wine detection and
# the directory lookup of a file's size.
add_library(platform STATIC platform/file_size.cpp)
target_include_directories(platform PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(platform PRIVATE -fno-exceptions -fno-rtti)

# The dialog shell, shared by the program and the dialog tests.
set(SHELL_SOURCES
  shell/control_table.cpp
  shell/recalculation.cpp
  shell/main_dialog.cpp
  shell/startup.cpp
  shell/codec_mode.cpp
  shell/audio_size_edit.cpp
  shell/overfull_edit.cpp)
add_library(shell STATIC ${SHELL_SOURCES})
target_link_libraries(shell PUBLIC core platform)
target_compile_options(shell PRIVATE -fno-exceptions -fno-rtti)

add_library(resources OBJECT res/ondrel.rc)
target_include_directories(resources PRIVATE ${CMAKE_SOURCE_DIR}/res)

# The program: its own entry point and no C runtime start-up code; msvcrt
# initialises itself, and nothing here needs constructors run.
# Data imports would need the start-up code to patch them, so none are allowed.
# Stripped by the linker and stamped with no time, so that one commit always
# links to the same bytes (a separate strip would stamp the time again).
set(RELEASE_LINK_OPTIONS -s -Wl,--no-insert-timestamp)
function(add_dialog_program name shell_library)
  add_executable(${name} WIN32 shell/entry.cpp $<TARGET_OBJECTS:resources> ${ARGN})
  target_compile_options(${name} PRIVATE -fno-exceptions -fno-rtti)
  target_link_libraries(${name} PRIVATE ${shell_library} gdi32 user32 kernel32)
  target_link_options(${name} PRIVATE -nostartfiles -Wl,-e,_WinMainEntry@0
    -Wl,--disable-auto-import -static-libgcc ${RELEASE_LINK_OPTIONS})
endfunction()
add_dialog_program(ondrel shell)

include(cmake/cli.cmake)
add_ondrel_cli(LIBRARIES core platform
  LINK_OPTIONS -mconsole -static-libgcc ${RELEASE_LINK_OPTIONS})

if(NOT ONDREL_BUILD_TESTS)
  return()
endif()

set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)

# The tests under Wine share one desktop, its focus and its clipboard, so they
# run one at a time; those named in WINE_OWN_SESSION_TESTS run in a Wine
# session of their own (own prefix, server and X display) beside the others,
# the longest first.
set(WINE_OWN_SESSION_TESTS soak_tests)
function(add_wine_test name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE core platform GTest::gtest comdlg32 gdi32 user32)
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  target_link_options(${name} PRIVATE -static -mconsole)
  if(CMAKE_CROSSCOMPILING AND name IN_LIST WINE_OWN_SESSION_TESTS)
    add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/wine/own_session.sh
      ${CMAKE_BINARY_DIR}/wineprefix-${name} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES COST 1000)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine_desktop)
  endif()
endfunction()

# A test of the real dialog with the real dialog procedure.
function(add_dialog_test name)
  add_wine_test(${name} ${ARGN} tests/wine/live_dialog.cpp tests/wine/template_dialog.cpp
    tests/wine/test_main.cpp $<TARGET_OBJECTS:resources>)
  target_link_libraries(${name} PRIVATE shell)
endfunction()

# The core's field texts through the system's msvcrt, and the dialog's pass
# over the real controls of the real template.
add_wine_test(recalculation_tests
  tests/recalc_cases.cpp
  tests/core/field_text_test.cpp
  tests/wine/recalculation_test.cpp
  tests/wine/template_dialog.cpp
  tests/wine/test_main.cpp
  $<TARGET_OBJECTS:resources>)
target_link_libraries(recalculation_tests PRIVATE shell)

# Reads the running program's fields from another process, for the tests that
# drive the shipped executable.
add_executable(probe tests/wine/probe.cpp)
target_link_options(probe PRIVATE -static -mconsole)

# Tests of the shipped program with real input through X (xdotool, ImageMagick)
# on the shared desktop. Further arguments are NAME=VALUE settings for the
# script's environment.
function(add_e2e_test name script)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/${script})
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine_desktop TIMEOUT 180
    ENVIRONMENT "ONDREL_EXE=$<TARGET_FILE:ondrel>;PROBE_EXE=$<TARGET_FILE:probe>;${ARGN}")
endfunction()

add_e2e_test(e2e_typing_and_colours typing_and_colours.sh)

add_wine_test(resources_tests tests/wine/resources_test.cpp tests/wine/test_main.cpp)
target_link_libraries(resources_tests PRIVATE version ole32 oleaut32 uuid imagehlp)
add_dependencies(resources_tests ondrel)

add_dialog_test(dialog_tests tests/wine/dialog_test.cpp)
add_e2e_test(e2e_display_scale display_scale.sh
  DIALOG_TESTS_EXE=$<TARGET_FILE:dialog_tests> SCREENSHOT_DIR=${CMAKE_BINARY_DIR})

add_dialog_test(codec_mode_tests tests/wine/codec_mode_test.cpp)

add_dialog_test(overfull_edit_tests tests/wine/overfull_edit_test.cpp)
add_e2e_test(e2e_overfull_fields overfull_fields.sh)

add_dialog_test(file_pick_tests tests/wine/file_pick_test.cpp)
# Wine takes its code pages from the locale: pinned to the one every system has,
# a Western ANSI code page over UTF-8 file names, so a name outside it is tested.
set_tests_properties(file_pick_tests PROPERTIES ENVIRONMENT LC_ALL=C.UTF-8)
add_e2e_test(e2e_mode_and_pick mode_and_pick.sh)

# The real dialog against the core over the same field texts.
add_dialog_test(soak_tests tests/wine/soak_test.cpp tests/wine/expected_pass.cpp
  tests/core/text_fields.cpp)
target_link_libraries(soak_tests PRIVATE psapi)

add_dialog_test(bad_input_tests tests/wine/bad_input_test.cpp tests/wine/expected_pass.cpp
  tests/core/text_fields.cpp)

# Benchmarks, run by scripts/bench; not tests.
add_executable(bench_dialog EXCLUDE_FROM_ALL tests/bench/bench_dialog.cpp tests/bench/pass_io.cpp
  tests/wine/live_dialog.cpp tests/wine/template_dialog.cpp $<TARGET_OBJECTS:resources>)
target_include_directories(bench_dialog PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/wine)
target_link_libraries(bench_dialog PRIVATE shell GTest::gtest)
target_link_options(bench_dialog PRIVATE -static -mconsole)

add_executable(bare_dialog EXCLUDE_FROM_ALL WIN32 tests/bench/bare_dialog.cpp $<TARGET_OBJECTS:resources>)
target_link_options(bare_dialog PRIVATE -nostartfiles -Wl,-e,_BareEntry@0 -static-libgcc -s)
target_include_directories(bare_dialog PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(bare_dialog PRIVATE user32 kernel32)

add_executable(startup_calls EXCLUDE_FROM_ALL WIN32 tests/bench/startup_calls.cpp
  tests/bench/pass_io.cpp shell/control_table.cpp $<TARGET_OBJECTS:resources>)
target_link_options(startup_calls PRIVATE -nostartfiles -Wl,-e,_StartupCallsEntry@0
  -static-libgcc -s)
target_include_directories(startup_calls PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(startup_calls PRIVATE core gdi32 user32 kernel32)

add_executable(bench_launch EXCLUDE_FROM_ALL tests/bench/bench_launch.cpp)
target_include_directories(bench_launch PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(bench_launch PRIVATE -static -mconsole)

# The program with time stamps around its start-up steps, for bench_launch steps.
add_library(shell_traced STATIC EXCLUDE_FROM_ALL ${SHELL_SOURCES} tests/bench/startup_stamps.cpp)
target_link_libraries(shell_traced PUBLIC core platform)
target_compile_options(shell_traced PRIVATE -fno-exceptions -fno-rtti)
target_compile_definitions(shell_traced PUBLIC ONDREL_STARTUP_TRACE)
add_dialog_program(ondrel_traced shell_traced)
set_target_properties(ondrel_traced PROPERTIES EXCLUDE_FROM_ALL TRUE)
