/*
 * Turns a key word into a colour and lays a filter over a picture source that makes that colour's
 * pixels transparent. The word is parsed before the picture's maxval is needed; key_source then
 * scales it and sets up the filter. RGB rows are masked pixel by pixel as they pass, while index
 * rows pass unchanged because the copied palette carries the transparency. Each read_rgb_row fills
 * the row that alpha_row returns.
 */
#include "pixfold/color_key.h"

#include <cstring>

#include "netpbm/pnm_reader.h"

namespace {

// A decimal sample of at most 5 digits from *at, which moves past it; -1 for none.
long decimal(const char** at)
{
    long value = 0;
    int digits = 0;
    for (; **at >= '0' && **at <= '9'; ++*at) {
        // Leading zeros count too, so 000001 fails; five digits reach at most 99999, which cannot
        // overflow a long.
        if (++digits > 5)
            return -1;
        value = value * 10 + (**at - '0');
    }
    return digits ? value : -1;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool parse_key_word(const char* word, KeyWord* key)
{
    if (word[0] == '#') {
        long v[6];
        // The terminator is no hex digit, so a short word ends the loop before anything past it is
        // read. #ff8000 gives 255, 128, 0.
        for (int i = 0; i < 6; ++i)
            if ((v[i] = hex_digit(word[i + 1])) < 0)
                return false;
        if (word[7] != '\0')
            return false;
        *key = KeyWord{v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5], false};
        return true;
    }
    const char* at = word;
    long v[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && *at++ != ',')
            return false;
        if ((v[i] = decimal(&at)) < 0 || v[i] > 65535)
            return false;
    }
    if (*at != '\0')
        return false;
    *key = KeyWord{v[0], v[1], v[2], true};
    return true;
}

bool key_color(const KeyWord& key, int maxval, Rgb* color)
{
    if (!key.in_samples) {
        *color = Rgb{static_cast<uint8_t>(key.red), static_cast<uint8_t>(key.green),
                     static_cast<uint8_t>(key.blue)};
        return true;
    }
    if (key.red > maxval || key.green > maxval || key.blue > maxval)
        return false;
    *color = Rgb{scaled_sample(key.red, maxval), scaled_sample(key.green, maxval),
                 scaled_sample(key.blue, maxval)};
    return true;
}

Fault key_source(KeyedSource* keyed, const PictureSource& inner, const KeyWord& key,
                 PictureInfo* info, PictureSource* folded)
{
    Rgb color{};
    // Checked first, so that a failure leaves keyed, info and folded untouched.
    if (!key_color(key, info->maxval, &color))
        return Fault::key_color;
    start_keyed(keyed, inner, color, info);
    *folded = source_of(keyed);
    return Fault::none;
}

void start_keyed(KeyedSource* keyed, const PictureSource& inner, Rgb key, PictureInfo* info)
{
    keyed->inner = inner;
    keyed->key = key;
    keyed->width = info->width;
    if (info->own_palette) {
        keyed->colors = *info->own_palette;
        // No stop at the first match: a palette may hold the colour more than once.
        for (int k = 0; k < keyed->colors.count; ++k)
            if (std::memcmp(&keyed->colors.colors[k], &key, sizeof key) == 0)
                keyed->colors.alpha[k] = 0;
        // Points into keyed, which must outlive every use of info.
        info->own_palette = &keyed->colors;
    }
    info->alpha = true;
    // Steers readers to read_rgb_row, where the key is applied.
    info->rgba8_rows = false;
}

Fault KeyedSource::start(FILE*, PaletteHints*, PictureInfo*)
{
    return Fault::header;
}

Fault KeyedSource::read_rgb_row(const uint8_t** rgb, const uint8_t** transparent_row)
{
    const uint8_t* given = nullptr;
    if (const Fault fault = inner.read_rgb_row(rgb, &given); fault != Fault::none)
        return fault;
    const uint8_t* inner_alpha = inner.alpha_row();
    const uint8_t* p = *rgb;
    for (long x = 0; x < width; ++x, p += 3) {
        const bool keyed = p[0] == key.red && p[1] == key.green && p[2] == key.blue;
        transparent[x] = keyed || (given && given[x]);
        // Other pixels keep their inner alpha, even masked ones, so partial alpha can still be
        // counted.
        alpha[x] = keyed ? 0 : inner_alpha[x];
    }
    *transparent_row = transparent;
    return Fault::none;
}

Fault KeyedSource::read_rgba8_row(const uint8_t**)
{
    return Fault::pixels;
}

const uint8_t* KeyedSource::alpha_row()
{
    return alpha;
}

Fault KeyedSource::read_index_row(const uint8_t** indices)
{
    return inner.read_index_row(indices);
}
