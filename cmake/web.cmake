# The web page: the core and the page's binding as one WebAssembly module, and
# the site (the page, its script and stylesheet, the module) assembled in
# ONDREL_WEB_SITE.
set(ONDREL_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Folder the site is assembled in")

# Sized for the page's download rather than for speed: its passes take
# microseconds either way.
# No global constructor either (the compiler refuses one), so that the module
# needs no start routine.
add_compile_options(${ONDREL_WARNINGS} -fno-exceptions -fno-rtti -Oz -Wglobal-constructors)
add_core()
# The module's copies and fills as the bulk memory instructions of every
# browser since 2021, not as calls of the C library's functions: 1.5 KB less;
# and optimised across its files as it is linked: 2.9 KB less.
# (The command line below links this core too, but its own sources are built
# without: this compiler then refuses their errno.)
set(WEB_MODULE_OPTIONS -mbulk-memory -flto)
target_compile_options(core PRIVATE ${WEB_MODULE_OPTIONS})
# Linked with the feature too, for the code made at the link: clang then runs
# binaryen's wasm-opt on what it links, when it finds one, and that reads the
# features from the linked file.
set(WEB_LINK_OPTIONS ${WEB_MODULE_OPTIONS} -Wl,-mllvm,-mattr=+bulk-memory)

add_executable(ondrel-web web/page_state.cpp web/page_streams.cpp web/page_results.cpp web/page_commands.cpp web/page_subtitles.cpp web/page_attachments.cpp web/address_keys.cpp web/file_names.cpp web/size_limits.cpp web/page_source.cpp web/page_warnings.cpp web/module.cpp)
target_link_libraries(ondrel-web PRIVATE core)
target_compile_options(ondrel-web PRIVATE ${WEB_MODULE_OPTIONS})
set_target_properties(ondrel-web PROPERTIES OUTPUT_NAME ondrel)
# A module of exported functions: no start routine, no C++ runtime, no names.
# Its constructors' caller, empty, is exported so that the linker takes it for
# a library's: else it wraps every export in a call of the C library's exit
# handlers (stdio's flush and atexit's), which the module has no use for.
target_link_options(ondrel-web PRIVATE ${WEB_LINK_OPTIONS} -nostartfiles -nostdlib++ -Wl,--no-entry
  -Wl,--export=__wasm_call_ctors)
# The page's state and the plans it computes are tens of KB each, some on the
# stack: a stack of 1 MB, placed first, so that running out of it traps
# rather than writes over the module's data.
target_link_options(ondrel-web PRIVATE -Wl,--stack-first -Wl,-z,stack-size=1048576)

configure_file(web/ondrel.css ${ONDREL_WEB_SITE}/ondrel.css COPYONLY)
# What the lock file pins: the demuxing library the worker reads a chosen
# video with, and the minifier of the page's scripts.
find_program(NPM npm REQUIRED)
find_program(NODE node REQUIRED)
set(WEB_NPM ${CMAKE_BINARY_DIR}/npm)
set(DEMUXER ${WEB_NPM}/node_modules/mediabunny)
add_custom_command(OUTPUT ${WEB_NPM}/installed
  DEPENDS web/package.json web/package-lock.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_NPM}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/package.json ${CMAKE_SOURCE_DIR}/web/package-lock.json ${WEB_NPM}
  COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund --prefix ${WEB_NPM}
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_NPM}/installed)
# The page's scripts as the site serves them: minified, their names at the top
# level kept (the page's own are classic scripts), a third of the first load's
# script.
set(WEB_SCRIPTS)
foreach(file ondrel.js reader.js video_reader.js)
  add_custom_command(OUTPUT ${ONDREL_WEB_SITE}/${file}
    DEPENDS web/${file} ${WEB_NPM}/installed
    COMMAND ${NODE} ${WEB_NPM}/node_modules/terser/bin/terser ${CMAKE_SOURCE_DIR}/web/${file}
            --compress --mangle --output ${ONDREL_WEB_SITE}/${file})
  list(APPEND WEB_SCRIPTS ${ONDREL_WEB_SITE}/${file})
endforeach()
# The demuxing library with its licence beside it in the site: fetched only
# once a video is chosen, so the page's first load does not carry it.
add_custom_command(OUTPUT ${ONDREL_WEB_SITE}/mediabunny.js ${ONDREL_WEB_SITE}/mediabunny-LICENSE.txt
  DEPENDS ${WEB_NPM}/installed
  COMMAND ${CMAKE_COMMAND} -E copy ${DEMUXER}/dist/bundles/mediabunny.min.mjs ${ONDREL_WEB_SITE}/mediabunny.js
  COMMAND ${CMAKE_COMMAND} -E copy ${DEMUXER}/LICENSE ${ONDREL_WEB_SITE}/mediabunny-LICENSE.txt)
# The module as the site serves it: optimised once more for its size by
# binaryen's wasm-opt, which folds what the compiler leaves (13 KB less), the
# same instructions' meaning kept.
find_program(WASM_OPT wasm-opt REQUIRED)
add_custom_command(OUTPUT ${ONDREL_WEB_SITE}/ondrel.wasm DEPENDS ondrel-web
  COMMAND ${WASM_OPT} -Oz --enable-bulk-memory --enable-sign-ext --enable-mutable-globals
          --strip-debug --strip-producers --strip-target-features
          $<TARGET_FILE:ondrel-web> -o ${ONDREL_WEB_SITE}/ondrel.wasm)
# The page as built holds its start-up state, as the module shows it in a
# headless browser, so that the first result comes with the page itself.
# Without a browser it is the page as written, which the module fills.
find_program(CHROMIUM chromium)
find_package(Python3 COMPONENTS Interpreter)
if(CHROMIUM AND Python3_FOUND)
  add_custom_command(OUTPUT ${ONDREL_WEB_SITE}/index.html
    DEPENDS web/index.html ${ONDREL_WEB_SITE}/ondrel.wasm ${WEB_SCRIPTS} web/ondrel.css scripts/chromium.py
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/chromium.py prerender
            ${CMAKE_SOURCE_DIR}/web/index.html ${ONDREL_WEB_SITE})
else()
  message(STATUS "No chromium: the page is built without its start-up state")
  add_custom_command(OUTPUT ${ONDREL_WEB_SITE}/index.html DEPENDS web/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${ONDREL_WEB_SITE}/index.html)
endif()
add_custom_target(site ALL DEPENDS ${ONDREL_WEB_SITE}/ondrel.wasm ${ONDREL_WEB_SITE}/index.html
  ${WEB_SCRIPTS} ${ONDREL_WEB_SITE}/mediabunny.js)

# ondrel-cli as a WASI command, not part of the site: the native tree's test
# runs container lines through it under node, with wasi-libc's math.
include(cmake/cli.cmake)
add_ondrel_cli(LIBRARIES core LINK_OPTIONS -nostdlib++ ${WEB_LINK_OPTIONS})
