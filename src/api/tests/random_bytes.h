#pragma once
// Bytes with no repeating pattern, so that a dropped, doubled or misplaced piece of an upload
// cannot go unnoticed.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace tovi::api::test {

inline std::string random_bytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

}  // namespace tovi::api::test
