/*
 * Encodes a picture through libspng's progressive encoder, one row a call. png_write_start checks
 * the size, makes the context and sends all that precedes the pixels through write_to_stream;
 * png_write_row counts rows_left down, and png_write_end frees the context and reports success
 * only when no row is left and failed is unset. Once failed is set, later row calls are refused.
 * libspng keeps the writer's address for its callback, so the writer must stay in place while its
 * context lives.
 */
#include "png/png_writer.h"

#include "png/png_memory.h"

namespace {

// libspng's output: every block to the caller's stream, whole or failed. A stream whose error
// indicator is set has lost bytes before, even where fwrite took this block into its buffer.
int write_to_stream(spng_ctx*, void* user, void* data, size_t length)
{
    auto* writer = static_cast<PngWriter*>(user);
    if (std::fwrite(data, 1, length, writer->out) != length || std::ferror(writer->out)) {
        writer->failed = true;
        return SPNG_IO_ERROR;
    }
    return 0;
}

// The header chunks of the picture and the encoder's options; 0 or libspng's error.
int set_picture(spng_ctx* context, uint32_t width, uint32_t height, PngKind kind,
                const Rgb* palette)
{
    // Zeroed first, so the interlace method stays 0: rows are stored top to bottom in a single
    // pass, as png_write_row takes them.
    spng_ihdr ihdr{};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = kind == PngKind::indexed4 ? 4 : 8;
    const bool indexed = kind == PngKind::indexed4 || kind == PngKind::indexed8;
    ihdr.color_type = kind == PngKind::rgba8  ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                      : kind == PngKind::rgb8 ? SPNG_COLOR_TYPE_TRUECOLOR
                                              : SPNG_COLOR_TYPE_INDEXED;
    int error = spng_set_ihdr(context, &ihdr);
    if (!error && indexed) {
        spng_plte plte{};
        plte.n_entries = kind == PngKind::indexed4 ? 16 : 256;
        for (uint32_t i = 0; i < plte.n_entries; ++i) {
            plte.entries[i].red = palette[i].red;
            plte.entries[i].green = palette[i].green;
            plte.entries[i].blue = palette[i].blue;
        }
        // PNG lets tRNS be shorter than the palette; the entries after it count as opaque, so one
        // entry is enough to clear index 0 alone.
        spng_trns trns{};
        trns.n_type3_entries = 1;
        trns.type3_alpha[0] = 0;
        // PLTE goes in before the tRNS that refers to it, and each step runs only if the one
        // before it succeeded, so the first error is the one returned.
        error = spng_set_plte(context, &plte);
        if (!error)
            error = spng_set_trns(context, &trns);
        if (!error)
            error = spng_set_option(context, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    }
    if (!error)
        error = spng_set_option(context, SPNG_IMG_COMPRESSION_LEVEL, png_compression_level);
    return error;
}

}  // namespace

PngWriter::~PngWriter()
{
    // Covers a writer dropped before png_write_end; after that call context is null and nothing is
    // freed twice.
    spng_ctx_free(context);
}

size_t png_row_size(uint32_t width, PngKind kind)
{
    switch (kind) {
    case PngKind::indexed4:
        // Rounds up for an odd width: 5 pixels take (5 + 1) / 2 = 3 bytes.
        return (size_t(width) + 1) / 2;
    case PngKind::indexed8:
        return width;
    case PngKind::rgb8:
        return size_t(3) * width;
    case PngKind::rgba8:
        break;
    }
    return size_t(4) * width;
}

PngFault png_write_start(PngWriter& writer, FILE* out, uint32_t width, uint32_t height,
                         PngKind kind, const Rgb* palette)
{
    if (width < 1 || width > 65535 || height < 1 || height > 65535) {
        // rows_left is still 0 in a fresh writer, so without this flag png_write_end would report
        // success for a picture never begun.
        writer.failed = true;
        return PngFault::header;
    }
    writer.out = out;
    writer.row_size = png_row_size(width, kind);
    writer.rows_left = height;
    writer.context = png_new_context(SPNG_CTX_ENCODER);
    // rows_left already holds height, at least 1, so png_write_end reports write here too.
    if (!writer.context)
        return PngFault::write;
    int error = spng_set_png_stream(writer.context, write_to_stream, &writer);
    if (!error)
        error = set_picture(writer.context, width, height, kind, palette);
    writer.filtered = kind == PngKind::rgba8 || kind == PngKind::rgb8;
    // No pixels are passed yet. SPNG_FMT_PNG means rows arrive in their stored layout, and the
    // finalize flag makes libspng write IEND after the last one.
    if (!error)
        error = spng_encode_image(writer.context, nullptr, 0, SPNG_FMT_PNG,
                                  SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    if (error) {
        writer.rows_left = 0;
        writer.failed = true;
        return PngFault::write;
    }
    return PngFault::none;
}

PngFault png_write_row(PngWriter& writer, const uint8_t* row)
{
    if (writer.rows_left == 0 || writer.failed)
        return PngFault::write;
    // The last row returns SPNG_EOI once the picture, IEND included, is written.
    const int error = spng_encode_row(writer.context, row, writer.row_size);
    // Counted before the check, so that SPNG_EOI is accepted on the last row alone; an end
    // reported while rows remain is a failure.
    --writer.rows_left;
    if (error != 0 && !(error == SPNG_EOI && writer.rows_left == 0)) {
        writer.failed = true;
        return PngFault::write;
    }
    return PngFault::none;
}

PngFault png_write_one_filter(PngWriter& writer)
{
    if (writer.failed || !writer.context) {
        writer.failed = true;
        return PngFault::write;
    }
    if (!writer.filtered)
        return PngFault::none;
    // Kept in the writer too, because png_write_plain_row puts this value back after its
    // unfiltered row.
    writer.filters = SPNG_FILTER_CHOICE_SUB;
    if (spng_set_option(writer.context, SPNG_FILTER_CHOICE, writer.filters) != 0) {
        writer.failed = true;
        return PngFault::write;
    }
    return PngFault::none;
}

PngFault png_write_plain_row(PngWriter& writer, const uint8_t* row)
{
    if (!writer.filtered)
        return png_write_row(writer, row);
    // libspng takes the filter choice at each row; the writer's own choice (writer.filters)
    // again after it.
    if (writer.failed ||
        spng_set_option(writer.context, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE) != 0) {
        writer.failed = true;
        return PngFault::write;
    }
    const PngFault fault = png_write_row(writer, row);
    // After the last row there is nothing left to filter, so the choice is restored only while
    // rows remain.
    if (writer.rows_left > 0 && !writer.failed &&
        spng_set_option(writer.context, SPNG_FILTER_CHOICE, writer.filters) != 0) {
        writer.failed = true;
        return PngFault::write;
    }
    return fault;
}

PngFault png_write_end(PngWriter& writer)
{
    spng_ctx_free(writer.context);
    writer.context = nullptr;
    return writer.rows_left == 0 && !writer.failed ? PngFault::none : PngFault::write;
}
