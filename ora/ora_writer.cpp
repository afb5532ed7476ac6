/*
 * Builds the container in two strands: files go straight into a libzip archive held in memory,
 * while the text of stack.xml grows in ora.stack and becomes the last entry. ora_begin comes first
 * because it creates the archive the other calls add to, and groups must balance before ora_finish
 * closes the archive and copies out its bytes. The failed flag is shared by all steps: once set,
 * later appends and entries do nothing, so callers need only check the result at the end.
 */
#include "ora/ora_writer.h"

#include <zip.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// 1980-01-01 00:00 in the MS-DOS form ZIP keeps: time 0, date (year - 1980) << 9 | month << 5 |
// day.
constexpr zip_uint16_t fixed_time = 0;
constexpr zip_uint16_t fixed_date = 1 << 5 | 1;

// The header declares the archive as void* so that its users need not include zip.h.
zip_t* zip_of(OraWriter& ora)
{
    return static_cast<zip_t*>(ora.zip);
}

void append(OraWriter& ora, const char* text, size_t n)
{
    OraText& t = ora.stack;
    if (ora.failed)
        return;
    // The extra 1 is room for the NUL, which size does not count. With 4090 bytes held in 4096 and
    // 10 to add, 4101 are needed, so the capacity doubles to 8192.
    if (t.size + n + 1 > t.capacity) {
        size_t capacity = t.capacity ? t.capacity : 4096;
        while (t.size + n + 1 > capacity)
            capacity *= 2;
        // Kept apart from t.bytes: when realloc fails the old block is still valid and ora_free
        // must find it.
        auto* grown = static_cast<char*>(std::realloc(t.bytes, capacity));
        if (!grown) {
            ora.failed = true;
            return;
        }
        t.bytes = grown;
        t.capacity = capacity;
    }
    std::memcpy(t.bytes + t.size, text, n);
    t.size += n;
    t.bytes[t.size] = '\0';
}

__attribute__((format(printf, 2, 3))) void appendf(OraWriter& ora, const char* format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the whole text needs, so a result of 1024 or more means the
    // line was cut; half a tag would spoil the XML, so the file fails instead.
    if (n < 0 || static_cast<size_t>(n) >= sizeof line) {
        ora.failed = true;
        return;
    }
    append(ora, line, static_cast<size_t>(n));
}

void indent(OraWriter& ora)
{
    for (int i = 0; i <= ora.depth; ++i)
        append(ora, " ", 1);
}

// Adds an entry of a copy of size bytes, stored or deflated, with the fixed time.
void add_entry(OraWriter& ora, const char* path, const void* bytes, size_t size, bool deflate)
{
    if (ora.failed)
        return;
    // malloc(0) may return null, which would look like a lack of memory, so an empty file asks for
    // one byte.
    void* copy = std::malloc(size ? size : 1);
    if (!copy) {
        ora.failed = true;
        return;
    }
    if (size)
        std::memcpy(copy, bytes, size);
    // libzip reads the data only when the archive is closed, hence the copy. The last argument
    // hands it to the source, which frees it; only if no source was made is it freed here.
    zip_source_t* source = zip_source_buffer(zip_of(ora), copy, size, 1);
    if (!source) {
        std::free(copy);
        ora.failed = true;
        return;
    }
    // On success the archive owns the source; on failure it is still ours to free.
    const zip_int64_t index = zip_file_add(zip_of(ora), path, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        ora.failed = true;
        return;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(zip_of(ora), at, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 deflate ? 9 : 0) != 0 ||
        zip_file_set_dostime(zip_of(ora), at, fixed_time, fixed_date, 0) != 0 ||
        zip_file_set_external_attributes(zip_of(ora), at, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0)
        ora.failed = true;
}

}  // namespace

void ora_attribute_text(const char* name, char* out, size_t out_size)
{
    size_t used = 0;
    for (const char* c = name; *c; ++c) {
        // Plain char may be signed: without the cast, bytes from 0x80 up would be negative and
        // taken for control characters.
        const auto byte = static_cast<uint8_t>(*c);
        char piece[8];
        size_t n = 0;
        if (byte == '&')
            n = static_cast<size_t>(std::snprintf(piece, sizeof piece, "&amp;"));
        else if (byte == '<')
            n = static_cast<size_t>(std::snprintf(piece, sizeof piece, "&lt;"));
        else if (byte == '>')
            n = static_cast<size_t>(std::snprintf(piece, sizeof piece, "&gt;"));
        else if (byte == '"')
            n = static_cast<size_t>(std::snprintf(piece, sizeof piece, "&quot;"));
        else if (byte == '\'')
            n = static_cast<size_t>(std::snprintf(piece, sizeof piece, "&apos;"));
        else if (byte < 0x20 || byte == 0x7F) {
            // XML holds no control characters: U+2400 + byte, the control pictures.
            const unsigned code = 0x2400u + (byte == 0x7F ? 0x21u : byte);
            // Three-byte UTF-8: a tab, 0x09, becomes U+2409, written E2 90 89.
            piece[0] = static_cast<char>(0xE0 | code >> 12);
            piece[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            piece[2] = static_cast<char>(0x80 | (code & 0x3F));
            n = 3;
        } else if (byte >= 0x80) {
            // Two-byte UTF-8: 0xE9 becomes U+00E9, written C3 A9.
            piece[0] = static_cast<char>(0xC0 | byte >> 6);
            piece[1] = static_cast<char>(0x80 | (byte & 0x3F));
            n = 2;
        } else {
            piece[0] = static_cast<char>(byte);
            n = 1;
        }
        // A piece goes in whole or not at all, so a cut never splits an entity or a UTF-8
        // sequence. With out_size 8, "a<b>" ends as "a&lt;b".
        if (used + n + 1 > out_size)
            break;
        std::memcpy(out + used, piece, n);
        used += n;
    }
    if (out_size > 0)
        out[used] = '\0';
}

Fault ora_begin(OraWriter& ora, long width, long height)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!source)
        return Fault::write;
    zip_source_keep(source);  // the bytes are read from it after the archive is closed
    ora.source = source;
    ora.zip = zip_open_from_source(source, ZIP_TRUNCATE, nullptr);
    if (!ora.zip) {
        ora.failed = true;
        return Fault::write;
    }
    static const char mimetype[] = "image/openraster";
    add_entry(ora, "mimetype", mimetype, sizeof mimetype - 1, false);
    // The outer stack opened here is not counted in depth; ora_finish closes it.
    appendf(ora,
            "<?xml version='1.0' encoding='UTF-8'?>\n"
            "<image version=\"0.0.5\" w=\"%ld\" h=\"%ld\" xres=\"72\" yres=\"72\">\n <stack>\n",
            width, height);
    return ora.failed ? Fault::write : Fault::none;
}

void ora_open_stack(OraWriter& ora, const char* name)
{
    if (ora.depth >= ora_most_depth) {
        ora.failed = true;
        return;
    }
    char text[768];
    ora_attribute_text(name, text, sizeof text);
    indent(ora);
    appendf(ora,
            " <stack name=\"%s\" x=\"0\" y=\"0\" opacity=\"1.0\" visibility=\"visible\" "
            "isolation=\"auto\" composite-op=\"svg:src-over\">\n",
            text);
    ++ora.depth;
}

void ora_close_stack(OraWriter& ora)
{
    if (ora.depth == 0) {
        ora.failed = true;
        return;
    }
    // Lowered before indenting, so the closing tag lines up with its opening one.
    --ora.depth;
    indent(ora);
    append(ora, " </stack>\n", 10);
}

void ora_add_layer(OraWriter& ora, const char* name, long x, long y, const uint8_t* png,
                   size_t size)
{
    char path[32];
    // Four digits are a minimum: the names run from 0000 and simply widen after 9999.
    std::snprintf(path, sizeof path, "data/%04ld.png", ora.layers++);
    add_entry(ora, path, png, size, false);
    char text[768];
    ora_attribute_text(name, text, sizeof text);
    indent(ora);
    appendf(ora,
            " <layer name=\"%s\" src=\"%s\" x=\"%ld\" y=\"%ld\" opacity=\"1.0\" "
            "visibility=\"visible\" composite-op=\"svg:src-over\"/>\n",
            text, path, x, y);
}

void ora_add_file(OraWriter& ora, const char* path, const uint8_t* bytes, size_t size)
{
    add_entry(ora, path, bytes, size, false);
}

Fault ora_finish(OraWriter& ora, const uint8_t** bytes, size_t* size)
{
    if (ora.depth != 0)
        ora.failed = true;
    append(ora, " </stack>\n</image>\n", 19);
    if (!ora.failed)
        add_entry(ora, "stack.xml", ora.stack.bytes, ora.stack.size, true);
    if (ora.failed)
        return Fault::write;
    zip_t* zip = zip_of(ora);
    // zip_close frees the archive on success and zip_discard does on failure, so ora_free must not
    // see it again.
    ora.zip = nullptr;
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return Fault::write;
    }
    auto* source = static_cast<zip_source_t*>(ora.source);
    zip_stat_t stat;
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip_source_open(source) != 0)
        return Fault::write;
    ora.finished = static_cast<uint8_t*>(std::malloc(stat.size ? stat.size : 1));
    const zip_int64_t got = ora.finished ? zip_source_read(source, ora.finished, stat.size) : -1;
    zip_source_close(source);
    // A short read counts as a failure, and *bytes and *size are then left untouched.
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size)
        return Fault::write;
    *bytes = ora.finished;
    *size = static_cast<size_t>(stat.size);
    return Fault::none;
}

void ora_free(OraWriter& ora)
{
    // Still set only if ora_finish did not get as far as closing; the archive is dropped
    // unwritten.
    if (ora.zip)
        zip_discard(zip_of(ora));
    if (ora.source)
        zip_source_free(static_cast<zip_source_t*>(ora.source));
    std::free(ora.stack.bytes);
    std::free(ora.finished);
    // Clears the freed pointers, so a second call does nothing.
    ora = OraWriter{};
}
