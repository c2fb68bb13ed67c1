# One static library pm_<folder> per top-level folder of src/; sub-folders
# belong to their parent's library. Tests mirror src/: tests/<folder>/*.cpp
# build one executable pm_<folder>_tests registered with CTest.

set(PM_SRC_DIR ${PROJECT_SOURCE_DIR}/src)

# pm_add_library(<folder> [DEPS pm_x ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(pm_add_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PM_SRC_DIR}/${folder}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${PM_SRC_DIR}/${folder}/${ex})
  endforeach()
  if(NOT sources)
    # A folder without code yet: an interface target keeps dependents linking.
    add_library(pm_${folder} INTERFACE)
    target_include_directories(pm_${folder} INTERFACE ${PM_SRC_DIR})
    target_link_libraries(pm_${folder} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
    return()
  endif()
  add_library(pm_${folder} STATIC ${sources})
  target_include_directories(pm_${folder} PUBLIC ${PM_SRC_DIR})
  target_compile_options(pm_${folder} PRIVATE ${PM_WARNINGS})
  target_link_libraries(pm_${folder} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  pm_precompile_document(pm_${folder})
  pm_unity(pm_${folder})
endfunction()

# A clean build (CI) compiles the sources of each target in batches: most
# files include the document records, and parsing them once per batch instead
# of once per file halves the build. Files that define file-local helpers
# under the same name as a neighbour are listed in cmake/unity_skip.txt and
# compile on their own. With the document header precompiled, batches of 16
# cost about a seventh less than batches of 8.
option(PM_UNITY "Compile each target's sources in batches" OFF)
set(PM_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch in a batched build")
set(PM_UNITY_SKIP_FILE ${PROJECT_SOURCE_DIR}/cmake/unity_skip.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PM_UNITY_SKIP_FILE})
# Each source with a row in scripts/object_writes_allowed compiles on its own
# too: scripts/object_writes_check allows a call by the row of the source
# that calls it, which only an object of one source can show.
set(PM_OBJECT_WRITES_FILE ${PROJECT_SOURCE_DIR}/scripts/object_writes_allowed)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PM_OBJECT_WRITES_FILE})
function(pm_unity target)
  if(NOT PM_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PM_UNITY_BATCH_SIZE})
  # Within a batch every source is an included file, so GCC takes a class that
  # uses a file-local type for a header one; on its own each file is fine.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set(skipped)
  if(EXISTS ${PM_UNITY_SKIP_FILE})
    file(STRINGS ${PM_UNITY_SKIP_FILE} skipped REGEX "^[^#]")
  endif()
  if(EXISTS ${PM_OBJECT_WRITES_FILE})
    file(STRINGS ${PM_OBJECT_WRITES_FILE} rows REGEX "^[^# ][^|]*\\|")
    foreach(row ${rows})
      string(REGEX REPLACE " *\\|.*" "" path "${row}")
      list(APPEND skipped ${path})
    endforeach()
    list(REMOVE_DUPLICATES skipped)
  endif()
  if(skipped)
    foreach(path ${skipped})
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${path} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
endfunction()

# Most translation units include the document records, whose headers take
# seconds to parse: a clean build (CI) compiles them once, in pm_doc, and
# every library above it reuses that header (building one per target cost
# nearly as much as it saved).
option(PM_PCH_DOCUMENT "Precompile the document headers in every target that uses them" OFF)
if(PM_PCH_DOCUMENT)
  # Libraries whose packages compile with -pthread could not load a header
  # precompiled without it (_REENTRANT differs): every target uses it.
  add_compile_options(-pthread)
endif()
function(pm_precompile_document target)
  if(NOT PM_PCH_DOCUMENT)
    return()
  endif()
  get_target_property(deps ${target} LINK_LIBRARIES)
  if(target STREQUAL "pm_doc")
    target_precompile_headers(${target} PRIVATE <string> <vector> <map> <variant> <optional> ${PM_SRC_DIR}/doc/document.h)
  elseif("pm_doc" IN_LIST deps OR "pm_format" IN_LIST deps OR "pm_compose" IN_LIST deps OR "pm_images" IN_LIST deps
         OR "pm_render" IN_LIST deps OR "pm_pdf" IN_LIST deps OR "pm_engine" IN_LIST deps)
    target_precompile_headers(${target} REUSE_FROM pm_doc)
  endif()
endfunction()

# pm_add_tests(<folder> [LIBS ...]): tests/<folder>/*.cpp into pm_<folder>_tests.
function(pm_add_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(pm_${folder}_tests ${sources})
  target_compile_options(pm_${folder}_tests PRIVATE ${PM_WARNINGS})
  target_link_libraries(pm_${folder}_tests PRIVATE pm_${folder} pm_test_support ${ARG_LIBS}
                        GTest::gtest_main GTest::gmock)
  # The document records are not precompiled for the tests: at their size the
  # header took longer to build and load than it saved in the test batches.
  target_precompile_headers(pm_${folder}_tests REUSE_FROM pm_test_support)
  pm_unity(pm_${folder}_tests)
  add_test(NAME pm_${folder}_tests COMMAND pm_${folder}_tests --gtest_brief=1
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()
