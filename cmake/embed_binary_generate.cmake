# Script mode: writes OUTPUT, a C++ source holding the bytes of INPUT as NAMESPACE::SYMBOL, and
# NAMESPACE::SYMBOL_bytes() for users that cannot know the size.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n#include <array>\n#include <cstdint>\n#include <span>\n"
  "namespace ${NAMESPACE} {\nextern std::array<std::uint8_t, ${size}> const ${SYMBOL};\n"
  "std::array<std::uint8_t, ${size}> const ${SYMBOL}{${bytes}};\n"
  "std::span<std::uint8_t const> ${SYMBOL}_bytes();\n"
  "std::span<std::uint8_t const> ${SYMBOL}_bytes() { return ${SYMBOL}; }\n}\n")
