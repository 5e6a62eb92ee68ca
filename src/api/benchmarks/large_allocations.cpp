#include "api/benchmarks/large_allocations.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace tovi::benchmarks {
namespace {

// Plain thread-locals with constant initialisation: operator new may run before anything else.
thread_local std::size_t large_block = 0;  // 0: not counting
thread_local std::uint64_t large_bytes = 0;

void note(std::size_t size)
{
    if (large_block != 0 && size >= large_block)
        large_bytes += size;
}

void* counted_malloc(std::size_t size)
{
    note(size);
    return std::malloc(size);
}
void* counted_realloc(void* block, std::size_t size)
{
    note(size);
    return std::realloc(block, size);
}
void* counted_calloc(std::size_t count, std::size_t size)
{
    note(count * size);
    return std::calloc(count, size);
}
void plain_free(void* block) { std::free(block); }
char* plain_strdup(char const* text) { return ::strdup(text); }

}  // namespace

void count_large_allocations_here(std::size_t size)
{
    large_bytes = 0;
    large_block = size;
}

std::uint64_t stop_counting_here()
{
    large_block = 0;
    return large_bytes;
}

void count_libcurl_allocations()
{
    curl_global_init_mem(CURL_GLOBAL_DEFAULT, counted_malloc, plain_free, counted_realloc, plain_strdup,
                         counted_calloc);
}

}  // namespace tovi::benchmarks

void* operator new(std::size_t size)
{
    if (void* block = tovi::benchmarks::counted_malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
