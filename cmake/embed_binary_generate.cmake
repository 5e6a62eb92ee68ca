# Script mode: writes OUTPUT, a C++ source holding the bytes of INPUT as NAMESPACE::SYMBOL.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n#include <array>\n#include <cstdint>\n"
  "namespace ${NAMESPACE} {\nextern std::array<std::uint8_t, ${size}> const ${SYMBOL};\n"
  "std::array<std::uint8_t, ${size}> const ${SYMBOL}{${bytes}};\n}\n")
