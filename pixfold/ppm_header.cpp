#include "ppm_header.h"

#include "command_line.h"
#include "palette.h"
#include "settings.h"
#include "stream_io.h"

int ppm_width = 0;
int ppm_height = 0;
int ppm_maxval = 0;
bool raw_input = false;

namespace {

// The header is read a byte at a time with one byte of look-ahead, and never past the
// newline that ends the line holding maxval: the pixel data starts right after it.
FILE* input = nullptr;
int current = EOF;
int numbers_found = 0;

constexpr long too_big = 65536;  // numbers are kept from growing past this

void advance()
{
    current = read_byte(input);
}

bool at_line_end()
{
    return current == '\n' || current == EOF;
}

void skip_to_line_end()
{
    while (!at_line_end())
        advance();
}

// The white space before a number or a hint word, within the line (the newline ends the line
// instead). VT and FF count, as they do for a number conversion and in the PPM standard.
void skip_blanks()
{
    while (current == ' ' || current == '\t' || current == '\r' || current == '\v' ||
           current == '\f')
        advance();
}

int digit_value(int c)
{
    return c >= '0' && c <= '9' ? c - '0' : 99;
}

// A decimal number, as PNM writers mean it: an optional sign, then digits, a leading 0 among
// them ("040" is 40). Stops growing at too_big. Fails, consuming what it looked at, when no
// number stands at the look-ahead.
int read_number(long* value)
{
    const bool negative = current == '-';
    if (current == '+' || current == '-')
        advance();
    if (digit_value(current) >= 10)
        return 1;
    *value = 0;
    for (int d = digit_value(current); d < 10; d = digit_value(current)) {
        *value = *value * 10 + d;
        if (*value > too_big)
            *value = too_big;
        advance();
    }
    if (negative)
        *value = -*value;
    return 0;
}

// A signed decimal number as the hint pattern's %d reads it; fails when none is there or it
// does not fit an int.
int read_hint_number(int* value)
{
    const bool negative = current == '-';
    if (current == '+' || current == '-')
        advance();
    if (digit_value(current) >= 10)
        return 1;
    long number = 0;
    bool overflow = false;
    for (; digit_value(current) < 10; advance()) {
        number = number * 10 + digit_value(current);
        if (number > 2147483647L) {
            overflow = true;
            number = 0;
        }
    }
    if (overflow)
        return 1;
    *value = static_cast<int>(negative ? -number : number);
    return 0;
}

// Consumes the rest of a comment line. Text that matches " color:%d %d %d %d" with an index
// of 0..255 puts that colour at that index, unless an align colour file was given.
void apply_color_hint()
{
    if (align_name)
        return;
    skip_blanks();
    for (const char* literal = "color:"; *literal; ++literal, advance())
        if (current != *literal)
            return;
    int values[4];
    for (int& value : values) {
        skip_blanks();
        if (read_hint_number(&value) != 0)
            return;
    }
    const int index = values[0];
    if (index < 0 || index >= palette_size)
        return;
    palette[index] =
        Rgb{static_cast<uint8_t>(values[1] & 0xFF), static_cast<uint8_t>(values[2] & 0xFF),
            static_cast<uint8_t>(values[3] & 0xFF)};
    palette_count = static_cast<int16_t>(index + 1);
    if (verbose)
        std::fprintf(stderr, "# color hint %d: %3d %3d %3d\n", index, values[1], values[2],
                     values[3]);
}

// Consumes a number line: its numbers fill width, height and maxval in turn, a 0 is passed
// over and "#" ends the numbers. Fails on anything else, on a number beyond those still
// needed and on a number outside 1..65535.
int scan_numbers()
{
    int* const destinations[3] = {&ppm_width, &ppm_height, &ppm_maxval};
    for (;;) {
        skip_blanks();
        if (at_line_end())
            return 0;
        if (current == '#') {
            skip_to_line_end();
            return 0;
        }
        long value = 0;
        if (read_number(&value) != 0)
            return 1;
        if (value == 0)
            continue;
        if (numbers_found == 3 || value < 1 || value > 65535)
            return 1;
        *destinations[numbers_found++] = static_cast<int>(value);
    }
}

}  // namespace

// Fails at end of input before three numbers, on a format line other than P3 and P6, and
// where scan_numbers does.
int read_ppm_header(FILE* stream)
{
    input = stream;
    numbers_found = 0;
    while (numbers_found < 3) {
        advance();
        if (current == EOF)
            return 1;
        if (current == '#') {
            advance();
            apply_color_hint();
            skip_to_line_end();
        } else if (current == 'P') {
            advance();
            if (current == '3')
                raw_input = false;
            else if (current == '6')
                raw_input = true;
            else
                return 1;
            // Small writers put the numbers on the format line too; a digit glued to the
            // format is no number of its own.
            advance();
            if (digit_value(current) < 10 || scan_numbers() != 0)
                return 1;
        } else if (scan_numbers() != 0) {
            return 1;
        }
    }
    if (verbose)
        std::fprintf(stderr, "%d x %d %d\n", ppm_width, ppm_height, ppm_maxval);
    return 0;
}

void reset_ppm_header()
{
    ppm_width = 0;
    ppm_height = 0;
    ppm_maxval = 0;
    raw_input = false;
    input = nullptr;
    current = EOF;
    numbers_found = 0;
}
