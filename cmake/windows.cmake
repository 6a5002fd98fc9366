# Windows build: the program itself and the test programs that run under Wine.
enable_language(RC)

set(WIN32_FLAGS -msse2 -mfpmath=sse -mstackrealign -Wall -Wextra)
add_compile_options(${WIN32_FLAGS})
# Keep the C99 formatter, which prints the same digits as the native build.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1 WINVER=0x0501 _WIN32_WINNT=0x0501)

set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)

add_library(calc STATIC ${CALC_SOURCES} calc/preset_lists.cpp)
target_include_directories(calc PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(calc PRIVATE ${CALC_FLOAT_FLAGS} -fno-exceptions -fno-rtti)

function(add_wine_test name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE calc GTest::gtest comctl32 comdlg32 gdi32 user32)
  target_link_options(${name} PRIVATE -static -mconsole)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

add_wine_test(calc_wine_tests
  tests/recalc_cases.cpp
  tests/wine/calc_wine_test.cpp
  tests/wine/test_main.cpp
  res/ondrel.rc)
