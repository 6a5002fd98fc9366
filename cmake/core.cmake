# The calculation and its field texts: a library for every tree, built with the
# tree's options.
add_library(core STATIC
  core/calculation.cpp core/field_text.cpp core/pass_fields.cpp core/preset_lists.cpp
  core/routing.cpp core/start_state.cpp)
target_include_directories(core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(core PRIVATE -ffp-contract=off -fno-exceptions -fno-rtti)
