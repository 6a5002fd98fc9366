# add_ondrel_cli(LIBRARIES libs... LINK_OPTIONS options...): ondrel-cli over
# the given libraries (the core, and on Windows the platform helpers), its
# manual page and its install rules. Plain C style like the program: no
# exceptions, no RTTI, nothing of libstdc++.
function(add_ondrel_cli)
  cmake_parse_arguments(CLI "" "" "LIBRARIES;LINK_OPTIONS" ${ARGN})
  add_library(cli_core STATIC cli/parse_options.cpp cli/option_values.cpp cli/messages.cpp
    cli/run_cli.cpp cli/print_result.cpp cli/red_reason.cpp cli/file_size.cpp
    cli/container_options.cpp)
  target_link_libraries(cli_core PUBLIC ${CLI_LIBRARIES})
  target_compile_options(cli_core PRIVATE -fno-exceptions -fno-rtti)

  add_executable(ondrel-cli cli/main.cpp)
  target_link_libraries(ondrel-cli PRIVATE cli_core)
  target_compile_options(ondrel-cli PRIVATE -fno-exceptions -fno-rtti)
  target_link_options(ondrel-cli PRIVATE ${CLI_LINK_OPTIONS})

  # The manual page carries the version and its date from the one version header.
  foreach(field VERSION VERSION_DATE)
    file(STRINGS res/version.h line REGEX "define ONDREL_${field}(_TEXT)? ")
    string(REGEX REPLACE ".*\"(.*)\".*" "\\1" ONDREL_${field} "${line}")
  endforeach()
  configure_file(cli/ondrel-cli.1.in ondrel-cli.1 @ONLY)

  include(GNUInstallDirs)
  install(TARGETS ondrel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/ondrel-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endfunction()
