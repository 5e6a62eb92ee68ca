#pragma once
// Counts the bytes this process allocates in large blocks, for benchmarks that check nothing big is
// copied. Linking large_allocations.cpp replaces the global operator new; libcurl's allocations are
// counted once count_libcurl_allocations() has run, before any other use of libcurl.

#include <cstddef>
#include <cstdint>

namespace tovi::benchmarks {

// Blocks of at least `size` bytes count from now on, on the calling thread only.
void count_large_allocations_here(std::size_t size);
// Stops counting on the calling thread and gives the bytes counted since it started.
std::uint64_t stop_counting_here();

void count_libcurl_allocations();

}  // namespace tovi::benchmarks
