// What a picture format implements: an Encoder to write pictures, a PictureSource to read
// them. The programs pick one of each kind by the command line or the input's first bytes and
// talk to it through these interfaces alone, so formats never depend on each other.
#ifndef COMMON_PICTURE_H
#define COMMON_PICTURE_H

#include <cstdint>
#include <cstdio>

#include "common/fault.h"
#include "common/palette.h"

// The interfaces are tables of functions over a format's own state (no virtual functions: the
// programs need no C++ runtime library, as tests/common/common_runtime_test.cpp checks), made
// for a format's struct by encoder_of and source_of; the struct has the members the table
// names.

// Writes one picture to the stream begin is given. Each row is a margin of pixels of index 0
// (palette entry 0, or for a picture without palette transparent black), then the row's
// pixels: indices, 4-bit indices packed two a byte (the left one in the high half), or 32-bit
// blue, green, red, alpha pixels. The rows are whole: an encoder may build a row before it
// writes it. A row's fault is Fault::write_margin when its margin did not go out,
// Fault::write_pixels when its pixels did not.
struct EncoderFunctions {
    // Starts a picture of width x height pixels from a cell of bits a pixel (4, 8 or 32);
    // palette is the colours of the indices, nullptr for 32 bits. Write faults show at end.
    Fault (*begin)(void* state, FILE* out, long width, long height, int bits,
                   const Palette* palette);
    Fault (*indices)(void* state, long margin, const uint8_t* indices, long n);
    Fault (*packed4)(void* state, long margin, const uint8_t* packed, long n);
    Fault (*bgra)(void* state, long margin, const uint8_t* pixels, long n);
    // Ends the picture and flushes the stream; Fault::write when it did not take everything.
    Fault (*end)(void* state);
    // The picture stops before its last row: what is whole of it goes out, the rest is
    // dropped. Write faults are not reported: the stop has its own.
    void (*stop)(void* state);
};

struct Encoder {
    const EncoderFunctions* functions;
    void* state;

    Fault begin(FILE* out, long width, long height, int bits, const Palette* palette) const
    {
        return functions->begin(state, out, width, height, bits, palette);
    }
    Fault indices(long margin, const uint8_t* indices, long n) const
    {
        return functions->indices(state, margin, indices, n);
    }
    Fault packed4(long margin, const uint8_t* packed, long n) const
    {
        return functions->packed4(state, margin, packed, n);
    }
    Fault bgra(long margin, const uint8_t* pixels, long n) const
    {
        return functions->bgra(state, margin, pixels, n);
    }
    Fault end() const
    {
        return functions->end(state);
    }
    void stop() const
    {
        functions->stop(state);
    }
};

template <class Format> struct EncoderOf {
    static Fault begin(void* s, FILE* out, long width, long height, int bits, const Palette* p)
    {
        return static_cast<Format*>(s)->begin(out, width, height, bits, p);
    }
    static Fault indices(void* s, long margin, const uint8_t* indices, long n)
    {
        return static_cast<Format*>(s)->indices(margin, indices, n);
    }
    static Fault packed4(void* s, long margin, const uint8_t* packed, long n)
    {
        return static_cast<Format*>(s)->packed4(margin, packed, n);
    }
    static Fault bgra(void* s, long margin, const uint8_t* pixels, long n)
    {
        return static_cast<Format*>(s)->bgra(margin, pixels, n);
    }
    static Fault end(void* s)
    {
        return static_cast<Format*>(s)->end();
    }
    static void stop(void* s)
    {
        static_cast<Format*>(s)->stop();
    }
    static constexpr EncoderFunctions functions{begin, indices, packed4, bgra, end, stop};
};

// The Encoder of a format's encoder state.
template <class Format> Encoder encoder_of(Format* format)
{
    return Encoder{&EncoderOf<Format>::functions, format};
}

// Colour hints a source finds in a picture: each puts a colour at an index of the palette, for
// the indexing to keep.
using hint_observer = void (*)(int index, int red, int green, int blue);
struct PaletteHints {
    Palette* palette;       // nullptr: hints are ignored
    hint_observer observe;  // told of each hint taken, with the values as read; may be nullptr
    bool entry0;            // set when a hint gave entry 0
};

// The palette an indexed picture holds (a PNG's PLTE and tRNS): its entries in order, each
// with its alpha, 255 for an opaque entry.
struct PictureColors {
    int count;  // 1..256
    Rgb colors[palette_size];
    uint8_t alpha[palette_size];
};

// A picture's facts, as its header gives them: what start fills, as netpbm's struct pam or a
// PNG's IHDR holds them.
struct PictureInfo {
    long width;
    long height;
    int maxval;  // the samples' range as stored
    bool alpha;  // an alpha sample, or a PNG's tRNS chunk
    // Whether the rows come as 4 bytes a pixel, red, green, blue and alpha of maxval 255: then
    // read_rgba8_row gives them as read.
    bool rgba8_rows;
    // An indexed picture's own palette, which its pixels index, held by the source; nullptr
    // for a picture of colours (a netpbm picture's colour hints go to start's hints instead).
    const PictureColors* own_palette;
};

// Reads one picture, row by row, top to bottom. Samples are scaled to 0..255.
struct SourceFunctions {
    // Consumes the picture's header from in, which the rows are then read from, and fills info
    // with its facts; the header's colour hints go to hints. Fault::header for a header that
    // is bad or cut short, info then left as it was.
    Fault (*start)(void* state, FILE* in, PaletteHints* hints, PictureInfo* info);
    // The next row as 3 bytes a pixel (red, green, blue) and, with alpha, a byte a pixel that
    // is 1 where the pixel is transparent (alpha below half of maxval), else nullptr.
    // Fault::pixels when the row does not arrive whole or holds a bad sample.
    Fault (*read_rgb_row)(void* state, const uint8_t** rgb, const uint8_t** transparent);
    // The next row as read, for a picture of rgba8_rows.
    Fault (*read_rgba8_row)(void* state, const uint8_t** rgba);
    // The alpha of the row read_rgb_row gave last, scaled to 0..255, or 255 for every pixel of
    // a picture without alpha. Consumes nothing; cannot fail.
    const uint8_t* (*alpha_row)(void* state);
    // The next row of an indexed picture as a byte a pixel, each below own_palette's count.
    // Fault::pixels as for read_rgb_row, and for a picture without own_palette.
    Fault (*read_index_row)(void* state, const uint8_t** indices);
};

struct PictureSource {
    const SourceFunctions* functions;
    void* state;

    Fault start(FILE* in, PaletteHints* hints, PictureInfo* info) const
    {
        return functions->start(state, in, hints, info);
    }
    Fault read_rgb_row(const uint8_t** rgb, const uint8_t** transparent) const
    {
        return functions->read_rgb_row(state, rgb, transparent);
    }
    Fault read_rgba8_row(const uint8_t** rgba) const
    {
        return functions->read_rgba8_row(state, rgba);
    }
    const uint8_t* alpha_row() const
    {
        return functions->alpha_row(state);
    }
    Fault read_index_row(const uint8_t** indices) const
    {
        return functions->read_index_row(state, indices);
    }
};

template <class Format> struct SourceOf {
    static Fault start(void* s, FILE* in, PaletteHints* hints, PictureInfo* info)
    {
        return static_cast<Format*>(s)->start(in, hints, info);
    }
    static Fault read_rgb_row(void* s, const uint8_t** rgb, const uint8_t** transparent)
    {
        return static_cast<Format*>(s)->read_rgb_row(rgb, transparent);
    }
    static Fault read_rgba8_row(void* s, const uint8_t** rgba)
    {
        return static_cast<Format*>(s)->read_rgba8_row(rgba);
    }
    static const uint8_t* alpha_row(void* s)
    {
        return static_cast<Format*>(s)->alpha_row();
    }
    static Fault read_index_row(void* s, const uint8_t** indices)
    {
        return static_cast<Format*>(s)->read_index_row(indices);
    }
    static constexpr SourceFunctions functions{start, read_rgb_row, read_rgba8_row, alpha_row,
                                               read_index_row};
};

// The PictureSource of a format's reader state.
template <class Format> PictureSource source_of(Format* format)
{
    return PictureSource{&SourceOf<Format>::functions, format};
}

#endif
