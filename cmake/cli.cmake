# add_libav_probe(name): the reader through FFmpeg's libraries, whose headers
# pkg-config has found (LIBAV_*).
function(add_libav_probe name)
  add_library(${name} STATIC source/probe.cpp source/libav_calls.cpp)
  target_include_directories(${name} PRIVATE ${LIBAV_INCLUDE_DIRS})
  target_compile_options(${name} PRIVATE ${LIBAV_CFLAGS_OTHER})
  target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
  if(LIBAV_LIBRARY_DIRS)
    list(GET LIBAV_LIBRARY_DIRS 0 libav_library_dir)
    target_compile_definitions(${name} PRIVATE LIBAV_LIBRARY_DIR="${libav_library_dir}")
  endif()
endfunction()

# source_probe: reading source files (--source) through FFmpeg's libraries
# where pkg-config finds their headers; on Windows, for WASI, in the fuzz
# targets and without them, a reader that refuses every file. A cross build
# must not pick up the host's libraries. The libraries are not linked: the
# reader loads them when a run first reads a file (source/libav_calls.h).
function(add_source_probe)
  if(NOT CMAKE_CROSSCOMPILING AND NOT ONDREL_FUZZ)
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
      pkg_check_modules(LIBAV libavformat libavcodec libavutil)
    endif()
  endif()
  if(LIBAV_FOUND)
    add_libav_probe(source_probe)
    set_property(GLOBAL PROPERTY ONDREL_SOURCE_READING ON)
  else()
    message(STATUS "ondrel-cli reads no source file: FFmpeg's libraries not found "
      "(Debian: libavformat-dev libavcodec-dev libavutil-dev pkg-config)")
    add_library(source_probe STATIC source/no_probe.cpp)
  endif()
  target_include_directories(source_probe PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(source_probe PUBLIC core)
  target_compile_options(source_probe PRIVATE -fno-exceptions -fno-rtti)
endfunction()

# The install's folders, for every program's rules (here and in fit.cmake):
# outside a function, so that its variables are defined for all of them.
include(GNUInstallDirs)

# The manual pages carry the version and its date from the one version header.
foreach(field VERSION VERSION_DATE)
  file(STRINGS res/version.h line REGEX "define ONDREL_${field}(_TEXT)? ")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" ONDREL_${field} "${line}")
endforeach()

# add_ondrel_cli(LIBRARIES libs... LINK_OPTIONS options...): ondrel-cli over
# the given libraries (the core, and on Windows the platform helpers), its
# manual page and its install rules. Plain C style like the program: no
# exceptions, no RTTI, nothing of libstdc++.
function(add_ondrel_cli)
  cmake_parse_arguments(CLI "" "" "LIBRARIES;LINK_OPTIONS" ${ARGN})
  add_source_probe()
  # What ondrel-cli and ondrel-fit share: their messages and file reading.
  add_library(console STATIC console/messages.cpp console/files.cpp console/finding_words.cpp)
  target_include_directories(console PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(console PUBLIC ${CLI_LIBRARIES})
  target_compile_options(console PRIVATE -fno-exceptions -fno-rtti)
  add_library(cli_core STATIC cli/parse_options.cpp cli/option_table.cpp
    cli/abbreviations.cpp cli/value_readers.cpp
    cli/run_cli.cpp cli/print_result.cpp cli/json_writer.cpp cli/plan_messages.cpp
    cli/container_options.cpp cli/source_options.cpp cli/keep_options.cpp
    cli/audio_file_library.cpp cli/first_pass_option.cpp)
  target_link_libraries(cli_core PUBLIC ${CLI_LIBRARIES} console source_probe)
  target_compile_options(cli_core PRIVATE -fno-exceptions -fno-rtti)

  add_executable(ondrel-cli cli/main.cpp)
  target_link_libraries(ondrel-cli PRIVATE cli_core)
  target_compile_options(ondrel-cli PRIVATE -fno-exceptions -fno-rtti)
  target_link_options(ondrel-cli PRIVATE ${CLI_LINK_OPTIONS})

  configure_file(cli/ondrel-cli.1.in ondrel-cli.1 @ONLY)

  install(TARGETS ondrel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/ondrel-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endfunction()
