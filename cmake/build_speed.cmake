# What makes a build fast without changing what it builds: files compiled in batches, a compiler
# cache shared by every checkout of the project and a faster linker.
# NOTE: no precompiled headers. Measured on a sample of the project's files, one header of the
# standard library, JSON, fmt and GoogleTest saved 5-6 % of their compile time (-O2 -g and the
# sanitizers' -O0 alike: our own headers and template instantiation dominate), and with it g++ 12
# reports -Warray-bounds inside <string> as the project's own code, which -Werror fails.
# A batch of 8 files compiles 2.5-2.8 times faster than the 8 files apart: the inline templates
# they share (JSON, fmt, GoogleTest, the standard library) are instantiated and optimised once per
# batch instead of once per file. So file-local names must differ across a target's files, and a
# using-directive at namespace scope reaches the files after it. An explicit -DCMAKE_UNITY_BUILD wins.
option(TOVI_UNITY_BUILD "Compile each target's files in batches" ON)
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ${TOVI_UNITY_BUILD})
endif()

option(TOVI_COMPILER_CACHE "Compile through ccache when it is installed" ON)

# ccache keys an object by its compile command; with absolute paths rewritten relative to the
# checkout and the build folder's name left out of the key, a fresh clone in another folder (CI's)
# finds the objects a build in this one left. A batch's generated file names its members by absolute
# path, so across checkouts ccache finds it by the preprocessed text, where the paths are rewritten.
find_program(TOVI_CCACHE ccache)
if(TOVI_COMPILER_CACHE AND TOVI_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(ccache_launcher "${CMAKE_COMMAND}" -E env
    "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=10G
    "${TOVI_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ccache_launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${ccache_launcher})
endif()

# mold links the test executables, with their debug information, in a fraction of ld's time. It
# makes ELF files only: a cross-build for Windows keeps the toolchain's own linker.
find_program(TOVI_MOLD mold)
if(TOVI_MOLD AND NOT CMAKE_CROSSCOMPILING)
  add_link_options(-fuse-ld=mold)
endif()
