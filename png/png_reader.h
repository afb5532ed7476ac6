// A PNG reader, a row at a time, over the caller's stream: every colour type and bit depth,
// interlaced or not. Rows come as 8-bit RGBA (tRNS applied, wider samples scaled with rounding),
// or, for an indexed picture, as its indices with the palette beside them. The stream is read
// only through read_block, from its first byte (the signature) to the end of IEND.
//
// Chunks: IHDR, PLTE, tRNS, IDAT, IEND and any other critical chunk go to libspng; every other
// ancillary chunk (text, ICC profiles, Exif, ...) is skipped before it, whatever its size or
// number, its CRC checked as libspng checks those it reads. A chunk type that is not four
// letters, a length above 2^31 - 1, IDAT chunks apart, and a tRNS that cannot apply (after
// IDAT; in an indexed picture before PLTE or with more entries than PLTE) are damage, faults of
// where they stand (header before the picture data, pixels from there on).
//
// Memory: libspng works within png_memory_budget (its limits keep every chunk and the chunks it
// keeps small), the reader keeps one row of png_row_buffer_size bytes. An interlaced picture
// comes pass by pass, so it is decoded whole before its first row: its decoded image, at most
// png_interlaced_limit bytes, is the one allocation that depends on the picture.
//
//   PngReader reader;
//   if (png_read_start(reader, in) == PngFault::none)
//       for each of reader.info.height rows: png_read_rgba_row(reader, rgba);
//   png_read_end(reader);
#ifndef PNG_PNG_READER_H
#define PNG_PNG_READER_H

#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/palette.h"
#include "png/png_fault.h"

// The largest width and height read, as for every other input.
constexpr uint32_t png_max_side = 65535;

// The most memory an interlaced picture's decoded image may take: 4 bytes a pixel at 8 bits a
// sample (16 Mi pixels, e.g. 4096 x 4096), 8 at 16 bits, and the stored row size for an indexed
// picture. Larger interlaced pictures fail with too_large.
constexpr size_t png_interlaced_limit = size_t(64) << 20;

// A decoded row: the widest is 65535 pixels of 16-bit RGBA.
constexpr size_t png_row_buffer_size = size_t(8) * png_max_side;

// PNG's colour types, by their numbers in IHDR.
enum class PngColorType {
    grey = 0,
    rgb = 2,
    indexed = 3,
    grey_alpha = 4,
    rgba = 6,
};

// The palette of an indexed picture: PLTE's entries, each with its alpha from tRNS (255 for
// entries beyond tRNS's, or without tRNS).
struct PngPalette {
    int count = 0;  // 1..256 entries for an indexed picture; 0 for the other colour types
    Rgb colors[256] = {};
    uint8_t alpha[256] = {};
};

// A grey or RGB picture's tRNS: pixels of exactly this colour are fully transparent. Samples
// as stored, in 0..2^bit_depth - 1; a grey picture's value is in grey.
struct PngTransparentColor {
    bool present = false;
    uint16_t grey = 0;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

// What IHDR, PLTE and tRNS say, each checked by libspng (sizes 1..png_max_side, a bit depth the
// colour type allows, a palette no longer than the depth's indices, a tRNS that fits it).
struct PngInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    PngColorType color_type = PngColorType::grey;
    int bit_depth = 0;  // 1, 2, 4, 8 or 16
    bool interlaced = false;
    bool has_alpha = false;  // an alpha sample (grey_alpha, rgba) or a tRNS chunk
    PngPalette palette;
    PngTransparentColor transparent;
};

// The chunk framing of the stream as libspng is given it: chunks that the reading does not use
// are skipped here (their CRCs checked), so that no metadata, whatever its size or number,
// reaches libspng's limits; what else the framing shows is checked as it passes.
struct PngFraming {
    uint64_t passing = 8;  // bytes of the signature or of the chunk passed that are still to come
    uint8_t held[8 + 13 + 4] = {};  // a chunk's length and type read ahead (with IHDR's data)
    size_t held_size = 0;
    size_t held_at = 0;         // the next of held's bytes to give libspng
    bool damaged = false;       // the framing is not PNG's: the reading fails as damaged there
    int color_type = -1;        // IHDR's, once read
    long palette_entries = -1;  // PLTE's, once read
    bool idat_seen = false;
    bool in_idat = false;  // the last chunk was IDAT (IDAT chunks must follow each other)
};

// One picture being read; info is the caller's to read after png_read_start, the other fields
// the reader's own. libspng's context and the buffers go with it.
struct PngReader {
    PngInfo info;

    spng_ctx* context = nullptr;
    FILE* in = nullptr;
    bool read_failed = false;  // set by the stream callback on an error of the stream
    PngFraming framing;
    PngFault fault = PngFault::none;  // the first fault returned: every later call returns it
    int format = 0;                   // libspng's form of the decoded rows
    size_t decoded_row_size = 0;
    uint32_t next_row = 0;
    uint8_t tail[12] = {};  // the last bytes read, to find how much of IEND was read
    // malloc's and calloc's, freed with the reader: png_row_buffer_size bytes, and an interlaced
    // picture decoded whole (picture_size bytes). Neither throws when memory is short: the reading
    // fails instead.
    uint8_t* row = nullptr;
    uint8_t* picture = nullptr;
    size_t picture_size = 0;

    PngReader() = default;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader();
};

// Reads in up to the picture data (signature, IHDR, the chunks before the first IDAT, and that
// IDAT's length and type) and fills reader.info, which holds only once this returned none.
// Fails with header (the fault of everything read here, and memory too short for a row),
// too_large (an interlaced picture above png_interlaced_limit) or read. reader must be fresh.
PngFault png_read_start(PngReader& reader, FILE* in);

// The next row, top to bottom, as 4 * width bytes of red, green, blue and alpha:
// - grey g is g, g, g; grey of 1, 2 or 4 bits is scaled to 0..255 (v * 255 / (2^depth - 1));
// - 16-bit samples are scaled with rounding, (v * 255 + 32767) / 65535;
// - alpha is 255 without an alpha sample, 0 where a tRNS colour matches (compared as stored);
// - an indexed pixel is its palette entry with that entry's alpha.
// Fails with pixels (damaged or cut-off data, an index beyond the palette, memory too short for
// an interlaced picture) or read, and with pixels after the last row; after a fault every call
// returns that fault.
PngFault png_read_rgba_row(PngReader& reader, uint8_t* rgba);

// The next row of an indexed picture as width bytes, one index a pixel (unpacked from 1, 2, 4
// or 8 bits). Faults as png_read_rgba_row; pixels for a picture that is not indexed. Rows may
// be taken in either form, one form a row.
PngFault png_read_index_row(PngReader& reader, uint8_t* indices);

// Reads the chunks after the last row, up to the end of IEND, and frees libspng's context.
// none when the picture was read whole and ends as a PNG must; pixels when rows were left
// unread or the end is damaged or missing; read on an error of the stream; the fault already
// returned after any other failure. Bytes after IEND are not read.
PngFault png_read_end(PngReader& reader);

#endif
