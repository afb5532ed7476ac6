#include "ppm_header.h"

#include <cstring>

#include "command_line.h"
#include "palette.h"
#include "settings.h"
#include "stream_io.h"

int ppm_width = 0;
int ppm_height = 0;
int ppm_maxval = 0;
bool raw_input = false;
bool bit_samples = false;
int ppm_planes = 3;
bool entry0_hinted = false;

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

// Consumes the start of a comment line's text. Text that matches " color:%d %d %d %d" with an
// index of 0..255 puts that colour at that index, unless an align colour file was given.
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
    if (index == 0)
        entry0_hinted = true;
    if (verbose)
        std::fprintf(stderr, "# color hint %d: %3d %3d %3d\n", index, values[1], values[2],
                     values[3]);
}

// Consumes a comment line from its "#" (the look-ahead) to its end, taking a colour hint there.
void read_comment_line()
{
    advance();
    apply_color_hint();
    skip_to_line_end();
}

// PBM has no maxval.
int numbers_needed()
{
    return bit_samples ? 2 : 3;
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
        if (numbers_found == numbers_needed() || value < 1 || value > 65535)
            return 1;
        *destinations[numbers_found++] = static_cast<int>(value);
    }
}

// Consumes the rest of a PAM header line after a word that takes a number: blanks, the
// number and blanks again. Fails on a number outside 1..65535, on a value already given and
// on anything else on the line.
int read_pam_number(int* value)
{
    skip_blanks();
    long number = 0;
    if (*value != 0 || read_number(&number) != 0 || number < 1 || number > 65535)
        return 1;
    skip_blanks();
    if (!at_line_end())
        return 1;
    *value = static_cast<int>(number);
    return 0;
}

// Consumes the rest of a line as one token of up to limit - 1 characters into text; leading
// and trailing blanks are dropped. Fails, still consuming the line, on a longer token, on one
// with blanks inside and on a NUL byte, which would end the token early.
int read_token(char* text, int limit)
{
    int length = 0;
    bool gap = false;
    bool bad = false;
    for (skip_blanks(); !at_line_end(); advance()) {
        if (current == ' ' || current == '\t' || current == '\r' || current == '\v' ||
            current == '\f') {
            gap = length > 0;
        } else if (gap || length == limit - 1 || current == '\0') {
            bad = true;
        } else {
            text[length++] = static_cast<char>(current);
        }
    }
    text[length] = '\0';
    return bad ? 1 : 0;
}

// Consumes the first word of a PAM header line, up to a blank or the line end, into word (at
// most 8 characters). Fails on a longer word and on a NUL byte in it.
int read_pam_word(char (&word)[9])
{
    int length = 0;
    while (!at_line_end() && current != ' ' && current != '\t' && current != '\r' &&
           current != '\v' && current != '\f') {
        if (length == 8 || current == '\0')
            return 1;
        word[length++] = static_cast<char>(current);
        advance();
    }
    word[length] = '\0';
    return 0;
}

struct TupleType {
    const char* name;
    int depth;
};

const TupleType tuple_types[] = {
    {"BLACKANDWHITE", 1},       {"GRAYSCALE", 1},       {"RGB", 3},
    {"BLACKANDWHITE_ALPHA", 2}, {"GRAYSCALE_ALPHA", 2}, {"RGB_ALPHA", 4},
};

// The depth that a tuple type needs; 0 for one this reader does not know.
int depth_of(const char* type)
{
    for (const TupleType& t : tuple_types)
        if (std::strcmp(type, t.name) == 0)
            return t.depth;
    return 0;
}

// Consumes the PAM header lines after the "P7" line, up to and including ENDHDR's line.
// Fails at end of input before ENDHDR, on a WIDTH, HEIGHT, DEPTH or MAXVAL that is missing,
// repeated or outside 1..65535 (a PBM format line before gives no MAXVAL), on a second or
// unknown TUPLTYPE, on a depth the type does not have (1 to 4 without a type), and on any
// other word.
int read_pam_header()
{
    int depth = 0;
    char type[24] = "";
    bool typed = false;
    ppm_maxval = 0;
    for (;;) {
        advance();
        if (current == EOF)
            return 1;
        if (current == '#') {
            read_comment_line();
            continue;
        }
        skip_blanks();
        if (at_line_end())
            continue;
        char word[9];
        if (read_pam_word(word) != 0)
            return 1;
        if (std::strcmp(word, "ENDHDR") == 0) {
            skip_blanks();
            if (current != '\n')
                return 1;
            break;
        }
        int status = 0;
        if (std::strcmp(word, "WIDTH") == 0) {
            status = read_pam_number(&ppm_width);
        } else if (std::strcmp(word, "HEIGHT") == 0) {
            status = read_pam_number(&ppm_height);
        } else if (std::strcmp(word, "DEPTH") == 0) {
            status = read_pam_number(&depth);
        } else if (std::strcmp(word, "MAXVAL") == 0) {
            status = read_pam_number(&ppm_maxval);
        } else if (std::strcmp(word, "TUPLTYPE") == 0) {
            status = typed || read_token(type, sizeof type) != 0 || depth_of(type) == 0;
            typed = true;
        } else {
            return 1;
        }
        if (status != 0)
            return 1;
    }
    if (ppm_width == 0 || ppm_height == 0 || ppm_maxval == 0 || depth == 0)
        return 1;
    if (typed ? depth != depth_of(type) : depth > 4)
        return 1;
    ppm_planes = depth;
    raw_input = true;
    return 0;
}

// Consumes the rest of a format line after "P"; fails on a format other than P1 to P7.
int read_format()
{
    advance();
    switch (current) {
    case '1':
    case '4':
        bit_samples = true;
        ppm_planes = 1;
        ppm_maxval = 1;
        break;
    case '2':
    case '5':
        bit_samples = false;
        ppm_planes = 1;
        break;
    case '3':
    case '6':
        bit_samples = false;
        ppm_planes = 3;
        break;
    case '7':
        // The PAM header stands on its own: no PNM number before it.
        if (numbers_found != 0)
            return 1;
        advance();
        skip_blanks();
        if (current != '\n')
            return 1;
        numbers_found = 3;
        bit_samples = false;
        return read_pam_header();
    default:
        return 1;
    }
    raw_input = current >= '4';
    // Small writers put the numbers on the format line too, a first one even right after the
    // format ("P61 1 255" is 1 x 1).
    advance();
    return scan_numbers();
}

}  // namespace

// Fails at end of input before the numbers are complete, on a format line other than P1 to
// P7, and where scan_numbers and read_pam_header do.
int read_ppm_header(FILE* stream)
{
    input = stream;
    numbers_found = 0;
    while (numbers_found < numbers_needed()) {
        advance();
        if (current == EOF)
            return 1;
        if (current == '#') {
            read_comment_line();
        } else if (current == 'P') {
            if (read_format() != 0)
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
    bit_samples = false;
    ppm_planes = 3;
    entry0_hinted = false;
    input = nullptr;
    current = EOF;
    numbers_found = 0;
}
