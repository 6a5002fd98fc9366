# ondrel-cli: the calculation over the dialog's fields held in memory. Plain C
# style like the program: no exceptions, no RTTI, nothing of libstdc++.
add_library(calc_memory STATIC ${CALC_SOURCES} calc/preset_lists.cpp memory_fields/memory_fields.cpp)
target_include_directories(calc_memory PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(calc_memory PUBLIC ONDREL_MEMORY_FIELDS)
target_compile_options(calc_memory PRIVATE ${CALC_FLOAT_FLAGS} -fno-exceptions -fno-rtti)

add_library(cli_core STATIC cli/parse_options.cpp cli/option_values.cpp cli/messages.cpp
  cli/run_cli.cpp cli/print_result.cpp cli/file_size.cpp)
target_link_libraries(cli_core PUBLIC calc_memory)
target_compile_options(cli_core PRIVATE -fno-exceptions -fno-rtti)

add_executable(ondrel-cli cli/main.cpp)
target_link_libraries(ondrel-cli PRIVATE cli_core)
target_compile_options(ondrel-cli PRIVATE -fno-exceptions -fno-rtti)
if(WIN32)
  # The system's own printf (msvcrt) prints everything the command line does;
  # mingw-w64's would add 20 KB.
  target_compile_definitions(cli_core PUBLIC __USE_MINGW_ANSI_STDIO=0)
  target_link_options(ondrel-cli PRIVATE -mconsole -static-libgcc ${RELEASE_LINK_OPTIONS})
else()
  # Nothing of libstdc++ is used, so none is loaded.
  target_link_options(ondrel-cli PRIVATE -Wl,--as-needed)
endif()

# The manual page carries the version and its date from the one version header.
foreach(field VERSION VERSION_DATE)
  file(STRINGS res/version.h ONDREL_${field} REGEX "define ONDREL_${field}_TEXT |define ONDREL_${field} ")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" ONDREL_${field} "${ONDREL_${field}}")
endforeach()
configure_file(cli/ondrel-cli.1.in ondrel-cli.1 @ONLY)

include(GNUInstallDirs)
install(TARGETS ondrel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/ondrel-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
