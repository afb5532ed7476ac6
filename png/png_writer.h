// A PNG writer, a row at a time, over the caller's stream: an indexed picture of 4 or 8 bits
// whose entry 0 is fully transparent, or an RGB or RGBA picture of 8 bits a sample. Memory is fixed
// (libspng's, within png_memory_budget); a stream that fails shows as PngFault::write.
//
//   PngWriter writer;
//   png_write_start(writer, stdout, width, height, PngKind::indexed8, palette);
//   for each row: png_write_row(writer, row);
//   png_write_end(writer);
#ifndef PNG_PNG_WRITER_H
#define PNG_PNG_WRITER_H

#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/palette.h"
#include "png/png_fault.h"

enum class PngKind {
    indexed4,  // colour type 3, bit depth 4: 16 palette entries, rows packed two pixels a byte
    indexed8,  // colour type 3, bit depth 8: 256 palette entries, a byte a pixel
    rgba8,     // colour type 6, bit depth 8: red, green, blue, alpha, a byte each
    rgb8,      // colour type 2, bit depth 8: red, green, blue, a byte each
};

// The zlib level of the picture data: on a 4000 x 4000 artwork-like picture (long runs of 40
// colours) level 4 gives the smallest file of levels 1 to 7 at about twice the speed of 6.
constexpr int png_compression_level = 4;

// One picture being written; the fields are the writer's own. Freed (libspng's context with
// it) when it goes, written to the end or not.
struct PngWriter {
    spng_ctx* context = nullptr;
    FILE* out = nullptr;
    bool failed = false;    // the picture cannot be finished: the stream failed, or a bad call
    bool filtered = false;  // rows get libspng's choice of filter (RGBA and RGB)
    int filters = SPNG_FILTER_CHOICE_ALL;  // the filters that choice is among
    size_t row_size = 0;                   // bytes of one stored row
    uint32_t rows_left = 0;

    PngWriter() = default;
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    ~PngWriter();
};

// Bytes of one stored row of width pixels of the kind: (width + 1) / 2, width, 4 * width or
// 3 * width.
size_t png_row_size(uint32_t width, PngKind kind);

// Starts a picture of width x height pixels (1..65535 each) on out and writes everything up to
// the picture data: signature, IHDR, and for the indexed kinds PLTE (palette: 16 entries for
// indexed4, 256 for indexed8, all written, in order) and a tRNS of one entry that makes entry 0
// fully transparent; palette is not used for rgba8 and rgb8. Indexed pictures are stored without
// filters (PNG's advice for them), RGBA and RGB ones with libspng's choice of filter each row, at
// png_compression_level. Fails with header, writing nothing, for a size outside 1..65535 (no
// PNG holds it), with write when out fails. writer must be fresh.
PngFault png_write_start(PngWriter& writer, FILE* out, uint32_t width, uint32_t height,
                         PngKind kind, const Rgb* palette);

// Has every later row of an RGBA or RGB picture filtered by Sub alone (the cheapest to undo
// too), with no search among the filters: for pictures written in bulk (an OpenRaster file's
// layers), where the search costs more than the bytes it saves. Indexed pictures stay unfiltered.
// Fails with write after a failed start.
PngFault png_write_one_filter(PngWriter& writer);

// Encodes the next row, as PNG stores it: png_row_size bytes; indexed4 packs two pixels a byte,
// the left one in the high half (the low half after an odd width is stored as given); rgba8
// gives red, green, blue and alpha. After the last row the picture is finished with IEND.
// Fails with write when the stream failed (the picture is then unusable) or when every row was
// already given.
PngFault png_write_row(PngWriter& writer, const uint8_t* row);

// As png_write_row, for a row that needs no choice of filter (a margin row, all zero): stored
// with filter type none, so that its cost is its bytes' through zlib alone. For the indexed
// kinds, which are never filtered, the same as png_write_row.
PngFault png_write_plain_row(PngWriter& writer, const uint8_t* row);

// Frees libspng's context; none when every row was written and reached the stream, write
// otherwise (rows missing, or a failed stream). Whatever reached out stays there; flushing and
// closing out are the caller's.
PngFault png_write_end(PngWriter& writer);

#endif
