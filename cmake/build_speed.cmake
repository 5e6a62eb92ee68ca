# What makes a build fast without changing what it builds: files compiled in batches, a compiler
# cache shared by every checkout of the project, a faster linker and line tables for debug information.
# NOTE: no precompiled headers. Measured on a sample of the project's files, one header of the
# standard library, JSON, fmt and GoogleTest saved 5-6 % of their compile time (-O2 -g and the
# sanitizers' -O0 alike: our own headers and template instantiation dominate), and with it g++ 12
# reports -Warray-bounds inside <string> as the project's own code, which -Werror fails.
# Files compiled in batches: cmake/unity_batches.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/unity_batches.cmake)

option(TOVI_COMPILER_CACHE "Compile through ccache when it is installed" ON)

# ccache keys an object by its compile command; with absolute paths rewritten relative to the
# checkout and the build folder's name left out of the key, a fresh clone in another folder (CI's)
# finds the objects a build in this one left.
find_program(TOVI_CCACHE ccache)
if(TOVI_COMPILER_CACHE AND TOVI_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(ccache_launcher "${CMAKE_COMMAND}" -E env
    "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=10G
    "${TOVI_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ccache_launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${ccache_launcher})
endif()

# Line tables only in the optimised build with debug information: backtraces still name files and
# lines, and g++ no longer tracks every variable through the optimiser, which took a third of the
# compile time of our larger files at -O2.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)

# mold links the test executables, with their debug information, in a fraction of ld's time. It
# makes ELF files only: a cross-build for Windows keeps the toolchain's own linker.
find_program(TOVI_MOLD mold)
if(TOVI_MOLD AND NOT CMAKE_CROSSCOMPILING)
  add_link_options(-fuse-ld=mold)
endif()
