#include "png/png_memory.h"

#include <cstdlib>
#include <cstring>

namespace {

// libspng's allocator functions take no argument of the caller's, so the count lives here: one
// budget for the process, which holds only as many contexts as it reads and writes pictures.
size_t in_use = 0;
size_t peak = 0;

// Each block starts with its size, in a header that keeps the block's own alignment.
constexpr size_t header_size = alignof(std::max_align_t);

bool take(size_t size)
{
    if (size > png_memory_budget - in_use)
        return false;
    in_use += size;
    if (in_use > peak)
        peak = in_use;
    return true;
}

void* block_of(unsigned char* raw, size_t size)
{
    std::memcpy(raw, &size, sizeof size);
    return raw + header_size;
}

unsigned char* raw_of(void* block)
{
    return static_cast<unsigned char*>(block) - header_size;
}

size_t size_of(void* block)
{
    size_t size = 0;
    std::memcpy(&size, raw_of(block), sizeof size);
    return size;
}

void* budget_malloc(size_t size)
{
    if (size > png_memory_budget || !take(size))
        return nullptr;
    auto* raw = static_cast<unsigned char*>(std::malloc(header_size + size));
    if (!raw) {
        in_use -= size;
        return nullptr;
    }
    return block_of(raw, size);
}

void budget_free(void* block)
{
    if (!block)
        return;
    in_use -= size_of(block);
    std::free(raw_of(block));
}

void* budget_realloc(void* block, size_t size)
{
    if (!block)
        return budget_malloc(size);
    const size_t old_size = size_of(block);
    if (size > png_memory_budget || (size > old_size && !take(size - old_size)))
        return nullptr;
    auto* raw = static_cast<unsigned char*>(std::realloc(raw_of(block), header_size + size));
    if (!raw) {
        if (size > old_size)
            in_use -= size - old_size;
        return nullptr;
    }
    if (size < old_size)
        in_use -= old_size - size;
    return block_of(raw, size);
}

void* budget_calloc(size_t count, size_t size)
{
    if (size != 0 && count > png_memory_budget / size)
        return nullptr;
    void* block = budget_malloc(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

spng_alloc budget_allocator = {budget_malloc, budget_realloc, budget_calloc, budget_free};

}  // namespace

spng_ctx* png_new_context(int flags)
{
    return spng_ctx_new2(&budget_allocator, flags);
}

size_t png_memory_in_use()
{
    return in_use;
}

size_t png_memory_peak()
{
    return peak;
}

void png_reset_memory_peak()
{
    peak = in_use;
}
