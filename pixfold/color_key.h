// pixfold -T: the pixels of one colour transparent, as with alpha 0, for editors that flatten a
// picture onto a background. A source over the picture's own, which gives its rows with the
// pixels of that colour made transparent.
#ifndef PIXFOLD_COLOR_KEY_H
#define PIXFOLD_COLOR_KEY_H

#include <cstdint>
#include <cstdio>

#include "common/fault.h"
#include "common/palette.h"
#include "common/picture.h"

// -T's word: #rrggbb, of 0 to 255, or r,g,b in the picture's samples (decimal, up to its
// maxval).
struct KeyWord {
    long red;
    long green;
    long blue;
    bool in_samples;  // r,g,b: scaled by the picture's maxval once it is known
};

// Reads -T's word into *key; false for a word of neither form (a sample past 65535 included).
bool parse_key_word(const char* word, KeyWord* key);

// The colour of key at 0 to 255, scaled as the readers scale a sample of maxval (truncated up
// to 255, rounded above); false when a sample is past maxval.
bool key_color(const KeyWord& key, int maxval, Rgb* color);

// The picture read through inner, whose header was read into the info given to start_keyed;
// its rows come as inner's, the pixels of the key colour transparent. One instance lives as a
// static: its rows are large.
struct KeyedSource {
    PictureSource inner;
    Rgb key;
    long width;
    PictureColors colors;  // an indexed picture's palette, the key's entries transparent
    uint8_t transparent[65535];
    uint8_t alpha[65535];

    // Never called: start_keyed starts it over a source already started. Fault::header.
    Fault start(FILE* in, PaletteHints* hints, PictureInfo* info);
    Fault read_rgb_row(const uint8_t** rgb, const uint8_t** transparent);
    Fault read_rgba8_row(const uint8_t** rgba);  // Fault::pixels: its rows are never RGBA
    const uint8_t* alpha_row();
    Fault read_index_row(const uint8_t** indices);
};

// Makes keyed the source of the picture inner reads, whose header inner's start read into
// *info, with the pixels of colour key transparent: *info becomes the keyed picture's (with
// alpha, its rows as RGB, an indexed picture's palette with the key's entries transparent).
void start_keyed(KeyedSource* keyed, const PictureSource& inner, Rgb key, PictureInfo* info);

// -T over inner, started on a picture whose facts are *info: *folded becomes keyed's source of
// that picture with the pixels of key transparent, *info the keyed picture's (start_keyed).
// Fault::key_color, nothing changed, when a sample of key is past the picture's maxval.
Fault key_source(KeyedSource* keyed, const PictureSource& inner, const KeyWord& key,
                 PictureInfo* info, PictureSource* folded);

#endif
