// The netpbm picture source: PBM, PGM, PPM and PAM, raw or text, of any maxval, read row by
// row and brought to one form: 3 bytes a pixel, scaled to 0..255, and with an alpha plane a
// transparency mask beside them.
#ifndef NETPBM_PNM_READER_H
#define NETPBM_PNM_READER_H

#include <cstdint>
#include <cstdio>

#include "common/picture.h"
#include "netpbm/pnm_header.h"

// A sample of maxval scaled to 0..255: of one byte (maxval up to 255) truncated, v * 255 /
// maxval; of two bytes rounded, as netpbm scales, (v * 255 + maxval / 2) / maxval, so that
// v * 257 is v.
inline uint8_t scaled_sample(long v, long maxval)
{
    if (maxval > 255)
        return static_cast<uint8_t>((v * 255 + maxval / 2) / maxval);
    return static_cast<uint8_t>(v * 255 / maxval);
}

namespace netpbm {
constexpr long max_width = 65535;
}

// Its arrays are large: one instance lives as a static, as main keeps it.
struct PnmReader {
    // info's own_palette is nullptr: the hints travel through hints.
    Fault start(FILE* in, PaletteHints* hints, PictureInfo* info);
    Fault read_rgb_row(const uint8_t** rgb, const uint8_t** transparent);
    Fault read_rgba8_row(const uint8_t** rgba);
    const uint8_t* alpha_row();
    Fault read_index_row(const uint8_t** indices);  // Fault::pixels: no netpbm picture is indexed

    FILE* input;
    PnmHeader header;
    uint8_t scale_table[256];  // v * 255 / maxval for one-byte samples
    // Raw samples as read: up to 4 a pixel, 1 or 2 bytes each.
    uint8_t byte_row[8 * netpbm::max_width];
    uint16_t value_row[3 * netpbm::max_width];  // text samples, and PBM bits as grey 0 or 1
    uint8_t rgb_row[3 * netpbm::max_width];     // samples scaled to 0..255
    uint8_t transparent_row[netpbm::max_width];
    uint8_t alpha[netpbm::max_width];  // scaled to 0..255, for 32-bit cells
};

// Whether a stream that starts with this byte (peeked, or EOF) is read by PnmReader: netpbm
// headers start with "P", or with a comment or number line before it.
bool starts_pnm(int first_byte);

#endif
