#include "netpbm/pnm_header.h"

#include <cstring>

#include "common/palette.h"
#include "common/stream_io.h"

namespace {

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

// The header is read a byte at a time with one byte of look-ahead, and never past the
// newline that ends the line holding maxval: the pixel data starts right after it.
struct HeaderScan {
    FILE* input;
    PnmHeader* header;
    PaletteHints* hints;
    int current;
    int numbers_found;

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

    // The blanks before a number or a hint word, within the line.
    void skip_blanks()
    {
        while (is_blank(current))
            advance();
    }

    static int digit_value(int c)
    {
        return c >= '0' && c <= '9' ? c - '0' : 99;
    }

    // A decimal number, as PNM writers and the hint pattern's %d mean it: an optional sign, then
    // digits, a leading 0 among them ("040" is 40). Fails, consuming what it looked at, when no
    // number stands at the look-ahead or it lies beyond limit either way.
    int read_number(long limit, long* value)
    {
        const bool negative = current == '-';
        if (current == '+' || current == '-')
            advance();
        if (digit_value(current) >= 10)
            return 1;
        // Wide enough for limit * 10 + 9 where long has 32 bits (Windows).
        long long number = 0;
        bool over = false;
        for (; digit_value(current) < 10; advance()) {
            number = number * 10 + digit_value(current);
            if (number > limit) {
                over = true;
                number = 0;
            }
        }
        if (over)
            return 1;
        *value = static_cast<long>(negative ? -number : number);
        return 0;
    }

    // Consumes the start of a comment line's text. Text that matches " color:%d %d %d %d" with an
    // index of 0..255 puts that colour at that index, unless hints are ignored.
    void apply_color_hint()
    {
        if (!hints->palette)
            return;
        skip_blanks();
        for (const char* literal = "color:"; *literal; ++literal, advance())
            if (current != *literal)
                return;
        int values[4];
        for (int& value : values) {
            skip_blanks();
            long number = 0;
            if (read_number(2147483647L, &number) != 0)
                return;
            value = static_cast<int>(number);
        }
        const int index = values[0];
        if (index < 0 || index >= palette_size)
            return;
        Palette& palette = *hints->palette;
        palette.entries[index] =
            Rgb{static_cast<uint8_t>(values[1] & 0xFF), static_cast<uint8_t>(values[2] & 0xFF),
                static_cast<uint8_t>(values[3] & 0xFF)};
        palette.count = index + 1;
        if (index == 0)
            hints->entry0 = true;
        if (hints->observe)
            hints->observe(index, values[1], values[2], values[3]);
    }

    // Consumes a comment line from its "#" (the look-ahead) to its end, taking a colour hint there.
    void read_comment_line()
    {
        advance();
        apply_color_hint();
        skip_to_line_end();
    }

    // PBM has no maxval.
    int numbers_needed() const
    {
        return header->bits ? 2 : 3;
    }

    // Consumes a number line: its numbers fill width, height and maxval in turn, a 0 is passed
    // over and "#" ends the numbers. Fails on anything else, on a number beyond those still
    // needed and on a number outside 1..65535.
    int scan_numbers()
    {
        int* const destinations[3] = {&header->width, &header->height, &header->maxval};
        for (;;) {
            skip_blanks();
            if (at_line_end())
                return 0;
            if (current == '#') {
                skip_to_line_end();
                return 0;
            }
            long value = 0;
            if (read_number(65535, &value) != 0)
                return 1;
            if (value == 0)
                continue;
            if (numbers_found == numbers_needed() || value < 1)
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
        if (*value != 0 || read_number(65535, &number) != 0 || number < 1)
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
            if (is_blank(current)) {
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
        while (!at_line_end() && !is_blank(current)) {
            if (length == 8 || current == '\0')
                return 1;
            word[length++] = static_cast<char>(current);
            advance();
        }
        word[length] = '\0';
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
        header->maxval = 0;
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
                status = read_pam_number(&header->width);
            } else if (std::strcmp(word, "HEIGHT") == 0) {
                status = read_pam_number(&header->height);
            } else if (std::strcmp(word, "DEPTH") == 0) {
                status = read_pam_number(&depth);
            } else if (std::strcmp(word, "MAXVAL") == 0) {
                status = read_pam_number(&header->maxval);
            } else if (std::strcmp(word, "TUPLTYPE") == 0) {
                status = typed || read_token(type, sizeof type) != 0 || depth_of(type) == 0;
                typed = true;
            } else {
                return 1;
            }
            if (status != 0)
                return 1;
        }
        if (header->width == 0 || header->height == 0 || header->maxval == 0 || depth == 0)
            return 1;
        if (typed ? depth != depth_of(type) : depth > 4)
            return 1;
        header->planes = depth;
        header->raw = true;
        return 0;
    }

    // Consumes the rest of a format line after "P"; fails on a format other than P1 to P7.
    int read_format()
    {
        advance();
        switch (current) {
        case '1':
        case '4':
            header->bits = true;
            header->planes = 1;
            header->maxval = 1;
            break;
        case '2':
        case '5':
            header->bits = false;
            header->planes = 1;
            break;
        case '3':
        case '6':
            header->bits = false;
            header->planes = 3;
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
            header->bits = false;
            return read_pam_header();
        default:
            return 1;
        }
        header->raw = current >= '4';
        // Small writers put the numbers on the format line too, a first one even right after the
        // format ("P61 1 255" is 1 x 1).
        advance();
        return scan_numbers();
    }
};

}  // namespace

// Fails at end of input before the numbers are complete, on a format line other than P1 to
// P7, and where scan_numbers and read_pam_header do.
Fault read_pnm_header(FILE* stream, PnmHeader* header, PaletteHints* hints)
{
    *header = PnmHeader{0, 0, 0, false, false, 3};
    HeaderScan scan{stream, header, hints, EOF, 0};
    while (scan.numbers_found < scan.numbers_needed()) {
        scan.advance();
        if (scan.current == EOF)
            return Fault::header;
        if (scan.current == '#') {
            scan.read_comment_line();
        } else if (scan.current == 'P') {
            if (scan.read_format() != 0)
                return Fault::header;
        } else if (scan.scan_numbers() != 0) {
            return Fault::header;
        }
    }
    return Fault::none;
}
