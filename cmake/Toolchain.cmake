# Compiler cache, fast linker and warning flags.

# A clean machine (CI) has an empty cache: ccache would only add its own work.
option(PM_USE_CCACHE "Compile through ccache when it is installed" ON)
find_program(PM_CCACHE ccache)
if(PM_CCACHE AND PM_USE_CCACHE)
  # Sloppiness lets ccache cache translation units that use precompiled headers.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${PM_CCACHE})
endif()

find_program(PM_MOLD mold)
if(PM_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# GCC collects its garbage each time its heap grows by a share of the machine's
# memory; on the batched units that is about a tenth of the compile time. A
# clean build (CI) lets the heap reach 2 GB first: each compiler then takes
# about a fifth more memory, and the objects are the same.
option(PM_COMPILER_LARGE_HEAP "Let GCC's heap grow to 2 GB before it collects garbage" OFF)
if(PM_COMPILER_LARGE_HEAP AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-heapsize=2097152 --param=ggc-min-expand=400)
endif()

set(PM_WARNINGS -Wall -Wextra)
if(PM_WERROR)
  list(APPEND PM_WARNINGS -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12's optimiser reports false positives inside libstdc++ (moves of
    # std::variant alternatives, string copies) at -O2 and above; keep those
    # families as warnings so an optimised build does not fail on them.
    list(APPEND PM_WARNINGS -Wno-error=maybe-uninitialized -Wno-error=restrict -Wno-error=array-bounds
         -Wno-error=stringop-overflow -Wno-error=stringop-overread -Wno-error=free-nonheap-object)
  endif()
endif()
