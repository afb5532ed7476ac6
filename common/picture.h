// What a picture format implements: an Encoder to write pictures, a PictureSource to read
// them. The programs pick one of each kind by the command line or the input's first bytes and
// talk to it through these interfaces alone, so formats never depend on each other.
#ifndef COMMON_PICTURE_H
#define COMMON_PICTURE_H

#include <cstdint>
#include <cstdio>

#include "common/fault.h"
#include "kiss/palette.h"

// Writes one picture to the stream begin is given. Each row is a margin of pixels of index 0
// (palette entry 0, or for a picture without palette transparent black), then the row's
// pixels: indices, 4-bit indices packed two a byte (the left one in the high half), or 32-bit
// blue, green, red, alpha pixels. The rows are whole: an encoder may build a row before it
// writes it. A row's fault is Fault::write_margin when its margin did not go out,
// Fault::write_pixels when its pixels did not.
struct Encoder {
    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    virtual ~Encoder() = default;

    // Starts a picture of width x height pixels from a cell of bits a pixel (4, 8 or 32);
    // palette is the colours of the indices, nullptr for 32 bits. Write faults show at end.
    virtual Fault begin(FILE* out, long width, long height, int bits, const Palette* palette) = 0;
    virtual Fault indices(long margin, const uint8_t* indices, long n) = 0;
    virtual Fault packed4(long margin, const uint8_t* packed, long n) = 0;
    virtual Fault bgra(long margin, const uint8_t* pixels, long n) = 0;
    // Ends the picture and flushes the stream; Fault::write when it did not take everything.
    virtual Fault end() = 0;
    // The picture stops before its last row: what is whole of it goes out, the rest is
    // dropped. Write faults are not reported: the stop has its own.
    virtual void stop() = 0;
};

// Colour hints a source finds in a picture: each puts a colour at an index of the palette, for
// the indexing to keep.
using hint_observer = void (*)(int index, int red, int green, int blue);
struct PaletteHints {
    Palette* palette;       // nullptr: hints are ignored
    hint_observer observe;  // told of each hint taken, with the values as read; may be nullptr
    bool entry0;            // set when a hint gave entry 0
};

// Reads one picture, row by row, top to bottom. Samples are scaled to 0..255.
struct PictureSource {
    PictureSource() = default;
    PictureSource(const PictureSource&) = delete;
    PictureSource& operator=(const PictureSource&) = delete;
    virtual ~PictureSource() = default;

    // Consumes the picture's header from in, which the rows are then read from; the header's
    // colour hints go to hints. Fault::header for a header that is bad or cut short.
    virtual Fault start(FILE* in, PaletteHints* hints) = 0;
    virtual long width() const = 0;
    virtual long height() const = 0;
    virtual int maxval() const = 0;  // the samples' range as stored
    virtual bool has_alpha() const = 0;

    // The next row as 3 bytes a pixel (red, green, blue) and, with alpha, a byte a pixel that
    // is 1 where the pixel is transparent (alpha below half of maxval), else nullptr.
    // Fault::pixels when the row does not arrive whole or holds a bad sample.
    virtual Fault read_rgb_row(const uint8_t** rgb, const uint8_t** transparent) = 0;
    // Whether the rows come as 4 bytes a pixel, red, green, blue and alpha of maxval 255: then
    // read_rgba8_row gives them as read.
    virtual bool rgba8_rows() const = 0;
    virtual Fault read_rgba8_row(const uint8_t** rgba) = 0;
    // The alpha of the row read_rgb_row gave last, scaled to 0..255, or 255 for every pixel of
    // a picture without alpha. Consumes nothing; cannot fail.
    virtual const uint8_t* alpha_row() = 0;
};

#endif
