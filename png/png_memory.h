// The memory libspng works in: every context the reader and the writer make takes its memory
// from one fixed budget, so that no PNG, whatever its chunks claim, can make the library hold
// more. An allocation past the budget fails, and libspng reports it as it reports any other
// shortage; the reader and the writer turn that into their faults.
#ifndef PNG_PNG_MEMORY_H
#define PNG_PNG_MEMORY_H

#include <spng.h>

#include <cstddef>

// The most libspng may hold at once, in all its contexts together. A decoder of the widest row
// (65535 pixels of 16-bit RGBA, 512 KiB a row) takes 1.1 MiB, and about 2.1 MiB with chunks
// at the reader's limits; an encoder of 65535 RGBA pixels a row about 1 MiB.
constexpr size_t png_memory_budget = size_t(4) << 20;

// A context whose every allocation is counted against the budget; flags as for spng_ctx_new
// (0 or SPNG_CTX_ENCODER). nullptr when even the context does not fit.
spng_ctx* png_new_context(int flags);

// Bytes libspng holds now, and the most it held since the last reset of the peak; for tests.
size_t png_memory_in_use();
size_t png_memory_peak();
void png_reset_memory_peak();

#endif
