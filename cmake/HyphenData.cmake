# Compiled-in US English hyphenation data for pm_compose, generated at build
# time from Debian packages (scripts/packages.txt: hyphen-en-us for the
# patterns and their exception words, wamerican-large for the word list) by
# tools/hyphen/hyphen_gen. Included from src/CMakeLists.txt after pm_compose.

find_file(PM_HYPHEN_PATTERN_FILE hyph_en_US.dic PATHS /usr/share/hyphen NO_DEFAULT_PATH)
find_file(PM_HYPHEN_WORD_FILE american-english-large PATHS /usr/share/dict NO_DEFAULT_PATH)
if(NOT PM_HYPHEN_PATTERN_FILE OR NOT PM_HYPHEN_WORD_FILE)
  message(FATAL_ERROR "hyphenation data: /usr/share/hyphen/hyph_en_US.dic or "
          "/usr/share/dict/american-english-large is missing; run scripts/setup "
          "(Debian packages hyphen-en-us and wamerican-large)")
endif()

add_executable(pm_hyphen_gen
  ${PROJECT_SOURCE_DIR}/tools/hyphen/hyphen_gen.cpp
  ${PM_SRC_DIR}/compose/hyphen/chars.cpp
  ${PM_SRC_DIR}/compose/hyphen/dictionary.cpp
  ${PM_SRC_DIR}/compose/hyphen/patterns.cpp)
target_include_directories(pm_hyphen_gen PRIVATE ${PM_SRC_DIR})
target_compile_options(pm_hyphen_gen PRIVATE ${PM_WARNINGS})
target_link_libraries(pm_hyphen_gen PRIVATE pm_base PkgConfig::ICU)

set(PM_HYPHEN_OUT ${CMAKE_CURRENT_BINARY_DIR}/hyphen)
file(MAKE_DIRECTORY ${PM_HYPHEN_OUT})
add_custom_command(
  OUTPUT ${PM_HYPHEN_OUT}/hyph_en_us.pat ${PM_HYPHEN_OUT}/hyph_en_us.pmhyph ${PM_HYPHEN_OUT}/hyphen_data.cpp
  COMMAND pm_hyphen_gen ${PM_HYPHEN_PATTERN_FILE} ${PM_HYPHEN_WORD_FILE}
          ${PM_HYPHEN_OUT}/hyph_en_us.pat ${PM_HYPHEN_OUT}/hyph_en_us.pmhyph ${PM_HYPHEN_OUT}/hyphen_data.cpp
  DEPENDS pm_hyphen_gen ${PM_HYPHEN_PATTERN_FILE} ${PM_HYPHEN_WORD_FILE}
  COMMENT "Generating the compiled-in hyphenation data"
  VERBATIM)
target_sources(pm_compose PRIVATE ${PM_HYPHEN_OUT}/hyphen_data.cpp)

# The hyphenation benchmark needs pm_compose; bench/ links only pm_base, so
# link it once every directory has been read.
function(pm_hyphen_link_bench)
  if(TARGET hyphen_bench)
    target_link_libraries(hyphen_bench PRIVATE pm_compose)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL pm_hyphen_link_bench)
