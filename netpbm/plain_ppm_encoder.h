// The plain (text) PPM encoder (P3): decimal samples in lines of at most 68 characters, the
// palette as header comment lines.
#ifndef NETPBM_PLAIN_PPM_ENCODER_H
#define NETPBM_PLAIN_PPM_ENCODER_H

#include "common/picture.h"
#include "netpbm/encoder_parts.h"

namespace netpbm {

// A line ends after the pixel that brings it to text_line_end characters or more: before
// that pixel it holds at most 57, and a pixel adds at most 12 ("255 255 255 "), whose space
// becomes the newline.
constexpr int longest_text_line = 68;
constexpr int text_line_end = 58;
constexpr int longest_pixel_text = 12;
static_assert(text_line_end - 1 + longest_pixel_text - 1 <= longest_text_line,
              "a text line stays within 68 characters");
// Each pixel's text is copied whole: its characters, the nul of snprintf and spare bytes.
constexpr int entry_text_size = 16;
static_assert(longest_pixel_text + 1 <= entry_text_size, "every pixel's text fits its entry");
// Lines collect in a block, written at the first line end that leaves fewer than
// text_block_slack bytes of it; the same slack past the end holds the line in progress.
constexpr long text_block_size = 65536;
constexpr long text_block_slack = 64;
static_assert(text_line_end - 1 + entry_text_size <= 2 * text_block_slack,
              "the line in progress when the block fills fits the slack");

}  // namespace netpbm

// Its arrays are large: one instance lives as a static, as main keeps it.
struct PlainPpmEncoder {
    Fault begin(FILE* out, long width, long height, int bits, const Palette* palette);
    Fault indices(long margin, const uint8_t* indices, long n);
    Fault packed4(long margin, const uint8_t* packed, long n);
    Fault bgra(long margin, const uint8_t* pixels, long n);
    Fault end();
    void stop();

    FILE* output;
    // Each entry's "R G B ", made once.
    char entry_text[palette_size][netpbm::entry_text_size];
    uint8_t entry_text_length[palette_size];
    char block[netpbm::text_block_size + netpbm::text_block_slack];
    long used;                          // bytes of the block filled
    long line_length;                   // of the unfinished line, the block's last
    uint8_t unpacked[netpbm::max_row];  // a 4-bit row, an index a byte
};

#endif
