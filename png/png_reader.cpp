#include "png/png_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/stream_io.h"
#include "png/png_memory.h"

namespace {

// libspng's limits on what a PNG may make it hold, both within png_memory_budget: the largest
// chunk it reads whole (IDAT is streamed; the ancillary chunks it would keep, such as an ICC
// profile or text, are skipped before it, see PngFraming), and the most it keeps of such chunks
// together. How many it keeps stays at libspng's own
// limit: 0.7.3 takes no other value for SPNG_CHUNK_COUNT_LIMIT (it refuses any value above the
// count of chunks already kept).
constexpr size_t chunk_size_limit = size_t(1) << 20;
constexpr size_t chunk_cache_limit = size_t(1) << 20;

// Keeps the last bytes read in reader.tail, newest last.
void remember_tail(PngReader& reader, const uint8_t* data, size_t length)
{
    constexpr size_t keep = sizeof reader.tail;
    if (length >= keep) {
        std::memcpy(reader.tail, data + length - keep, keep);
        return;
    }
    std::memmove(reader.tail, reader.tail + length, keep - length);
    std::memcpy(reader.tail + keep - length, data, length);
}

// The CRC of PNG's chunks (ISO 3309, as zlib's crc32), by table.
struct CrcTable {
    uint32_t entries[256];
    constexpr CrcTable() : entries()
    {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
    }
};
constexpr CrcTable crc_table;

// The running CRC (started at 0xFFFFFFFF, inverted at the end) over length more bytes.
uint32_t add_to_crc(uint32_t crc, const uint8_t* data, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        crc = crc_table.entries[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t be32_at(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Exactly length bytes of the stream itself; 0, SPNG_IO_EOF or SPNG_IO_ERROR (read_failed set).
int read_exactly(PngReader& reader, void* data, size_t length)
{
    if (read_block(data, length, reader.in) == length)
        return 0;
    if (std::ferror(reader.in)) {
        reader.read_failed = true;
        return SPNG_IO_ERROR;
    }
    return SPNG_IO_EOF;
}

// Reads the rest of a skipped chunk whose length and type are held: its data, then its CRC,
// which must be that of its type and data; 0, or SPNG_IO_EOF, or SPNG_IO_ERROR for a stream
// error or a bad CRC (damaged).
int skip_chunk(PngReader& reader, uint64_t length)
{
    PngFraming& framing = reader.framing;
    uint32_t crc = add_to_crc(0xFFFFFFFFu, framing.held + 4, 4);
    uint8_t block[4096];
    while (length > 0) {
        const size_t n = length < sizeof block ? static_cast<size_t>(length) : sizeof block;
        if (const int error = read_exactly(reader, block, n))
            return error;
        crc = add_to_crc(crc, block, n);
        length -= n;
    }
    uint8_t stored[4];
    if (const int error = read_exactly(reader, stored, sizeof stored))
        return error;
    if (be32_at(stored) != ~crc) {
        framing.damaged = true;
        return SPNG_IO_ERROR;
    }
    return 0;
}

bool is_letter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether the chunk of type (4 bytes) and length may stand where it does; notes what it says.
bool chunk_fits(PngFraming& framing, const uint8_t* type, uint32_t length)
{
    const auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (!is_letter(type[0]) || !is_letter(type[1]) || !is_letter(type[2]) || !is_letter(type[3]) ||
        length > 0x7FFFFFFFu)
        return false;
    const bool idat = is("IDAT");
    if (idat && framing.idat_seen && !framing.in_idat)
        return false;
    framing.idat_seen = framing.idat_seen || idat;
    framing.in_idat = idat;
    if (is("PLTE"))
        framing.palette_entries = length / 3;
    if (!is("tRNS"))
        return true;
    const bool indexed = framing.color_type == static_cast<int>(PngColorType::indexed);
    return !framing.idat_seen &&
           !(indexed && (framing.palette_entries < 0 ||
                         static_cast<long long>(length) > framing.palette_entries));
}

// Reads the next chunk's length and type into held, skipping the chunks the reading does not
// use, and sets passing to the rest of the chunk; IHDR's data comes into held too. 0,
// SPNG_IO_EOF, or SPNG_IO_ERROR (a stream error, or damaged).
int next_chunk(PngReader& reader)
{
    PngFraming& framing = reader.framing;
    for (;;) {
        framing.held_at = 0;
        framing.held_size = 0;
        if (const int error = read_exactly(reader, framing.held, 8))
            return error;
        framing.held_size = 8;
        const uint32_t length = be32_at(framing.held);
        const uint8_t* type = framing.held + 4;
        if (!chunk_fits(framing, type, length)) {
            framing.damaged = true;
            return SPNG_IO_ERROR;
        }
        // Ancillary chunks (a small first letter) other than tRNS are not used.
        if ((type[0] & 0x20) != 0 && std::memcmp(type, "tRNS", 4) != 0) {
            if (const int error = skip_chunk(reader, length))
                return error;
            continue;
        }
        framing.passing = uint64_t(length) + 4;
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
            if (const int error = read_exactly(reader, framing.held + 8, 13 + 4))
                return error;
            framing.held_size = 8 + 13 + 4;
            framing.passing = 0;
            framing.color_type = framing.held[8 + 9];
        }
        return 0;
    }
}

// Exactly length bytes of the stream as libspng is to see it (see PngFraming); 0, SPNG_IO_EOF
// or SPNG_IO_ERROR.
int framed_read(PngReader& reader, uint8_t* data, size_t length)
{
    PngFraming& framing = reader.framing;
    while (length > 0) {
        if (framing.held_at < framing.held_size) {
            const size_t n = std::min(length, framing.held_size - framing.held_at);
            std::memcpy(data, framing.held + framing.held_at, n);
            framing.held_at += n;
            data += n;
            length -= n;
        } else if (framing.passing > 0) {
            const size_t n =
                framing.passing < length ? static_cast<size_t>(framing.passing) : length;
            if (const int error = read_exactly(reader, data, n))
                return error;
            framing.passing -= n;
            data += n;
            length -= n;
        } else if (const int error = next_chunk(reader)) {
            return error;
        }
    }
    return 0;
}

// libspng's input: exactly length bytes of the framed stream, or the end, or an error.
int read_from_stream(spng_ctx*, void* user, void* data, size_t length)
{
    auto* reader = static_cast<PngReader*>(user);
    const int error = framed_read(*reader, static_cast<uint8_t*>(data), length);
    if (!error)
        remember_tail(*reader, static_cast<const uint8_t*>(data), length);
    return error;
}

// Ends the reading with fault, or with read when the stream failed on the way; the fault
// stays, for every later call.
PngFault fail(PngReader& reader, PngFault fault)
{
    if (reader.fault == PngFault::none)
        reader.fault = reader.read_failed ? PngFault::read : fault;
    return reader.fault;
}

// The limits set, then IHDR, PLTE and tRNS read into info; 0 or libspng's error. A bad CRC
// fails in every chunk: libspng would drop an ancillary chunk whose CRC is bad, and with a
// tRNS the transparency of the picture.
int read_header(spng_ctx* context, PngInfo& info)
{
    int error = spng_set_crc_action(context, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    if (!error)
        error = spng_set_image_limits(context, png_max_side, png_max_side);
    if (!error)
        error = spng_set_chunk_limits(context, chunk_size_limit, chunk_cache_limit);
    spng_ihdr ihdr{};
    if (!error)
        error = spng_get_ihdr(context, &ihdr);
    if (error)
        return error;
    info.width = ihdr.width;
    info.height = ihdr.height;
    info.color_type = static_cast<PngColorType>(ihdr.color_type);
    info.bit_depth = ihdr.bit_depth;
    info.interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
    info.has_alpha =
        info.color_type == PngColorType::grey_alpha || info.color_type == PngColorType::rgba;

    // Reading PLTE reads every chunk before the first IDAT, and with them tRNS.
    spng_plte plte{};
    error = spng_get_plte(context, &plte);
    if (error == SPNG_ECHUNKAVAIL && info.color_type != PngColorType::indexed)
        error = 0;
    else if (error == SPNG_ECHUNKAVAIL)
        return SPNG_ENOPLTE;
    if (error)
        return error;
    spng_trns trns{};
    error = spng_get_trns(context, &trns);
    if (error && error != SPNG_ECHUNKAVAIL)
        return error;
    const bool has_trns = error == 0;
    info.has_alpha = info.has_alpha || has_trns;
    if (has_trns && info.color_type != PngColorType::indexed)
        info.transparent = {true, trns.gray, trns.red, trns.green, trns.blue};
    if (info.color_type == PngColorType::indexed) {
        PngPalette& table = info.palette;
        table.count = static_cast<int>(plte.n_entries);
        for (int i = 0; i < table.count; ++i) {
            const spng_plte_entry& entry = plte.entries[i];
            table.colors[i] = Rgb{entry.red, entry.green, entry.blue};
            table.alpha[i] =
                has_trns && i < static_cast<int>(trns.n_type3_entries) ? trns.type3_alpha[i] : 255;
        }
    }
    return 0;
}

// The decoded form of the rows: indices as stored for an indexed picture (their colours are
// looked up here), 16-bit RGBA for samples of 16 bits (scaled here), else 8-bit RGBA.
int format_of(const PngInfo& info)
{
    if (info.color_type == PngColorType::indexed)
        return SPNG_FMT_PNG;
    return info.bit_depth == 16 ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
}

// The next decoded row: in reader.row, or for an interlaced picture in reader.picture, which is
// decoded whole at the first row. nullptr after a fault, which is returned in fault.
const uint8_t* next_decoded_row(PngReader& reader, PngFault& fault)
{
    fault = reader.fault;
    if (fault != PngFault::none)
        return nullptr;
    if (reader.next_row >= reader.info.height) {
        fault = fail(reader, PngFault::pixels);
        return nullptr;
    }
    const uint32_t y = reader.next_row++;
    int error = 0;
    if (reader.info.interlaced) {
        if (y == 0) {
            reader.picture_size = reader.decoded_row_size * reader.info.height;
            // Zeroed: libspng puts the passes' packed indices into it bit by bit.
            reader.picture = static_cast<uint8_t*>(std::calloc(reader.picture_size, 1));
            error = reader.picture
                        ? spng_decode_image(reader.context, reader.picture, reader.picture_size,
                                            reader.format, SPNG_DECODE_TRNS)
                        : SPNG_EMEM;
        }
        if (error) {
            fault = fail(reader, PngFault::pixels);
            return nullptr;
        }
        return reader.picture + reader.decoded_row_size * y;
    }
    // The decoding starts at the first row, so that everything from the first IDAT on is read
    // here, and its faults are faults of the pixels.
    if (y == 0)
        error = spng_decode_image(reader.context, nullptr, 0, reader.format,
                                  SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
    if (!error)
        error = spng_decode_row(reader.context, reader.row, reader.decoded_row_size);
    if (error != 0 && error != SPNG_EOI) {
        fault = fail(reader, PngFault::pixels);
        return nullptr;
    }
    return reader.row;
}

// Index x of a row of indices packed at depth bits (1, 2, 4 or 8), the leftmost in the high
// bits of each byte.
inline uint8_t index_at(const uint8_t* packed, uint32_t x, int depth)
{
    if (depth == 8)
        return packed[x];
    const uint32_t per_byte = 8 / static_cast<uint32_t>(depth);
    const uint32_t shift = 8 - static_cast<uint32_t>(depth) * (x % per_byte + 1);
    return static_cast<uint8_t>((packed[x / per_byte] >> shift) & ((1u << depth) - 1));
}

inline uint8_t scaled16(uint16_t v)
{
    return static_cast<uint8_t>((uint32_t(v) * 255 + 32767) / 65535);
}

// Whether the stream holds the whole of IEND once libspng has read the chunks after the
// picture: libspng 0.7.3 stops after IEND's length and type, so its CRC (always the same four
// bytes) is read and checked here; when libspng has read it itself, it is not read again.
bool iend_complete(PngReader& reader)
{
    static const uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    if (std::memcmp(reader.tail + 4, iend, 8) != 0)
        return true;
    uint8_t crc[4];
    return framed_read(reader, crc, sizeof crc) == 0 && std::memcmp(crc, iend + 8, sizeof crc) == 0;
}

}  // namespace

PngReader::~PngReader()
{
    spng_ctx_free(context);
    std::free(row);
    std::free(picture);
}

PngFault png_read_start(PngReader& reader, FILE* in)
{
    reader.in = in;
    reader.context = png_new_context(0);
    if (!reader.context)
        return fail(reader, PngFault::header);
    int error = spng_set_png_stream(reader.context, read_from_stream, &reader);
    if (!error)
        error = read_header(reader.context, reader.info);
    reader.format = format_of(reader.info);
    size_t image_size = 0;
    if (!error)
        error = spng_decoded_image_size(reader.context, reader.format, &image_size);
    if (error)
        return fail(reader, PngFault::header);
    reader.decoded_row_size = image_size / reader.info.height;
    if (reader.info.interlaced) {
        if (image_size > png_interlaced_limit)
            return fail(reader, PngFault::too_large);
        return PngFault::none;
    }
    reader.row = static_cast<uint8_t*>(std::malloc(png_row_buffer_size));
    return reader.row ? PngFault::none : fail(reader, PngFault::header);
}

PngFault png_read_rgba_row(PngReader& reader, uint8_t* rgba)
{
    PngFault fault = PngFault::none;
    const uint8_t* row = next_decoded_row(reader, fault);
    if (!row)
        return fault;
    const uint32_t width = reader.info.width;
    if (reader.format == SPNG_FMT_RGBA8) {
        std::memcpy(rgba, row, size_t(4) * width);
        return PngFault::none;
    }
    if (reader.format == SPNG_FMT_RGBA16) {
        // Host-endian samples, four a pixel.
        for (size_t i = 0; i < size_t(4) * width; ++i) {
            uint16_t v = 0;
            std::memcpy(&v, row + 2 * i, 2);
            rgba[i] = scaled16(v);
        }
        return PngFault::none;
    }
    const PngPalette& table = reader.info.palette;
    for (uint32_t x = 0; x < width; ++x) {
        const uint8_t index = index_at(row, x, reader.info.bit_depth);
        if (index >= table.count)
            return fail(reader, PngFault::pixels);
        uint8_t* pixel = rgba + size_t(4) * x;
        pixel[0] = table.colors[index].red;
        pixel[1] = table.colors[index].green;
        pixel[2] = table.colors[index].blue;
        pixel[3] = table.alpha[index];
    }
    return PngFault::none;
}

PngFault png_read_index_row(PngReader& reader, uint8_t* indices)
{
    if (reader.fault == PngFault::none && reader.info.color_type != PngColorType::indexed)
        return fail(reader, PngFault::pixels);
    PngFault fault = PngFault::none;
    const uint8_t* row = next_decoded_row(reader, fault);
    if (!row)
        return fault;
    const int count = reader.info.palette.count;
    for (uint32_t x = 0; x < reader.info.width; ++x) {
        indices[x] = index_at(row, x, reader.info.bit_depth);
        if (indices[x] >= count)
            return fail(reader, PngFault::pixels);
    }
    return PngFault::none;
}

PngFault png_read_end(PngReader& reader)
{
    if (reader.fault == PngFault::none && reader.next_row < reader.info.height)
        fail(reader, PngFault::pixels);
    if (reader.fault == PngFault::none &&
        (spng_decode_chunks(reader.context) != 0 || !iend_complete(reader)))
        fail(reader, PngFault::pixels);
    spng_ctx_free(reader.context);
    reader.context = nullptr;
    return reader.fault;
}
