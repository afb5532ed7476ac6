/*
 * Turns a stream into an OraFile in stages, each run after the one before succeeds: the archive is
 * read into memory, its end record checked, libzip opened over those bytes, the first entry
 * compared, and stack.xml unpacked and given to expat. The expat callbacks share one Parse, which
 * tracks the nesting and fills the layer and group tables through its OraFile pointer. Layer
 * pictures are unpacked later, one at a time, by the same routine that unpacked stack.xml. The
 * archive bytes and the tables stay with the OraFile until ora_free, after a fault too.
 */
#include "ora/ora_reader.h"

#include <expat.h>
#include <zip.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/platform.h"
#include "common/stream_io.h"
#include "common/zip_end.h"

namespace {

zip_t* zip_of(const OraFile& ora)
{
    return static_cast<zip_t*>(ora.zip);
}

// A message longer than detail is cut, and a later one replaces it. The attribute lets the
// compiler check the arguments against the format.
__attribute__((format(printf, 2, 3))) void say(OraFile& ora, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(ora.detail, sizeof ora.detail, format, arguments);
    va_end(arguments);
}

// The archive's end record must count at most ora_most_entries entries, so that libzip never
// takes in a directory of a million. Fault::archive_damaged without one.
Fault check_zip_end(const unsigned char* bytes, size_t n)
{
    long entries = 0;
    if (!find_zip_end(bytes, n, &entries))
        return Fault::archive_damaged;
    return entries > ora_most_entries ? Fault::ora_limit : Fault::none;
}

// Checks that entry may be unpacked within limit bytes and unpacks it into *bytes (malloc'd,
// *n bytes, NUL after them). Faults as ora_open_entry.
Fault unpack(OraFile& ora, zip_uint64_t entry, size_t limit, unsigned char** bytes, size_t* n)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip marks in valid which fields it filled, so each is tested before use; without a size
    // there is nothing to hold against the limit.
    if (zip_stat_index(zip_of(ora), entry, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return Fault::archive_damaged;
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
        say(ora, "encryption");
        return Fault::archive_method;
    }
    if ((stat.valid & ZIP_STAT_COMP_METHOD) &&
        !zip_compression_method_supported(stat.comp_method, 0)) {
        say(ora, "method %u", static_cast<unsigned>(stat.comp_method));
        return Fault::archive_method;
    }
    // Tested before malloc, so an entry claiming too much costs no memory, and size + 1 cannot
    // overflow under the callers' limits.
    if (stat.size > limit)
        return Fault::ora_limit;
    const auto size = static_cast<size_t>(stat.size);
    auto* buffer = static_cast<unsigned char*>(std::malloc(size + 1));
    if (!buffer)
        return Fault::read;
    zip_file_t* file = zip_fopen_index(zip_of(ora), entry, 0);
    if (!file) {
        std::free(buffer);
        return Fault::archive_damaged;
    }
    // One byte more than claimed: an entry whose data runs on is damaged too.
    size_t used = 0;
    bool failed = false;
    // For a claimed size of 10 the loop asks for up to 11 bytes. Sound data gives 10 and then 0,
    // which ends it; 9 or 11 bytes in all fail the comparison with size below.
    while (used < size + 1) {
        const zip_int64_t got = zip_fread(file, buffer + used, size + 1 - used);
        if (got < 0)
            failed = true;
        if (got <= 0)
            break;
        used += static_cast<size_t>(got);
    }
    // Closing can report an error as well, so the data counts as whole only after it.
    if (zip_fclose(file) != 0)
        failed = true;
    if (failed || used != size) {
        std::free(buffer);
        return Fault::archive_damaged;
    }
    // Overwrites the spare byte that the loop used to detect extra data.
    buffer[size] = '\0';
    *bytes = buffer;
    *n = size;
    return Fault::none;
}

// stack.xml's parse: where it stands and what it found.
struct Parse {
    OraFile* ora;
    XML_Parser parser;
    Fault fault = Fault::none;
    int elements = 0;  // elements open
    int stacks = 0;    // <stack>s open, the root one included
    bool image_seen = false;
    bool root_seen = false;
    // Counts depth, so that the end of the outermost ignored element brings it back to 0 and
    // reading resumes.
    int ignored = 0;  // elements open inside one not read (its content is not read)
    // Indexed by stacks before it is raised; start_stack lets that index reach ora_most_depth at
    // most.
    bool hidden[ora_most_depth + 2] = {};  // whether each open stack is hidden, or one above it
    long group = -1;                       // the top-level group open
    long items = 0;                        // layers and groups so far
};

// Keeps the first fault, since expat may still deliver a callback after being stopped. The stop
// makes XML_Parse return an error, which parse_stack tells from a syntax error by the fault
// already set.
void stop(Parse& parse, Fault fault)
{
    if (parse.fault == Fault::none)
        parse.fault = fault;
    XML_StopParser(parse.parser, XML_FALSE);
}

// expat passes names and values in turn, ended by a null pointer. The value returned is expat's
// and lasts for the callback, so names are copied out of it.
const char* attribute(const XML_Char** attributes, const char* name)
{
    for (const XML_Char** a = attributes; *a; a += 2)
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    return nullptr;
}

// A whole number in text (blanks around it allowed, as in "-3", " 12 "): false when it is none
// or past +-2^31.
bool whole_number(const char* text, long* value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be taken for this number's.
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
        ++end;
    // " 12 " passes, as strtol skips the leading blank and the loop the trailing one; "12px" stops
    // at the p and fails, and an empty text leaves end at its start. On failure *value is
    // unchanged.
    if (end == text || !end || *end != '\0' || errno != 0 || n > 2147483647L || n < -2147483647L)
        return false;
    *value = n;
    return true;
}

// The name as bytes, as OraLayer says, into out (ora_name_size bytes; a longer name is cut
// at a character).
void name_bytes(const char* text, char* out)
{
    size_t used = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        size_t length = 1;
        if (*p >= 0xF0)
            length = 4;
        else if (*p >= 0xE0)
            length = 3;
        else if (*p >= 0xC0)
            length = 2;
        // The terminating NUL is no continuation byte either, so a sequence cut short does not
        // carry the reading past the end of text.
        for (size_t i = 1; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80) {
                length = i;  // expat gives UTF-8 whole; this is only a guard
                break;
            }
        unsigned code = *p;
        if (length == 2)
            code = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
        else if (length == 3)
            code = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        unsigned char piece[4];
        size_t n = length;
        // U+00E9 arrives as C3 A9: 3 << 6 | 0x29 is 0xE9, stored as that one byte. Likewise
        // U+2409, E2 90 89, becomes the control byte 0x09 in the branch below.
        if (length == 2 && code >= 0x80 && code <= 0xFF) {
            piece[0] = static_cast<unsigned char>(code);
            n = 1;
        } else if (length == 3 && ((code >= 0x2400 && code <= 0x241F) || code == 0x2421)) {
            piece[0] = static_cast<unsigned char>(code == 0x2421 ? 0x7F : code - 0x2400);
            n = 1;
        } else {
            std::memcpy(piece, p, length);
        }
        // Counts the NUL too. With 254 bytes used, a one-byte piece still fits in 256, but a
        // two-byte one would need 257 and ends the name.
        if (used + n + 1 > ora_name_size)
            break;
        std::memcpy(out + used, piece, n);
        used += n;
        p += length;
    }
    out[used] = '\0';
}

// A missing attribute, or a value other than exactly "hidden", means visible.
bool hidden_by(const XML_Char** attributes)
{
    const char* visibility = attribute(attributes, "visibility");
    return visibility && std::strcmp(visibility, "hidden") == 0;
}

void start_image(Parse& parse, const XML_Char** attributes)
{
    OraFile& ora = *parse.ora;
    const char* w = attribute(attributes, "w");
    const char* h = attribute(attributes, "h");
    // The tests run left to right, so the ranges are compared only once both numbers have been
    // parsed.
    if (!w || !h || !whole_number(w, &ora.width) || !whole_number(h, &ora.height) ||
        ora.width < 1 || ora.height < 1 || ora.width > ora_most_side ||
        ora.height > ora_most_side) {
        say(ora, "the image's w and h are not 1 to %ld", ora_most_side);
        stop(parse, Fault::ora_format);
        return;
    }
    parse.image_seen = true;
}

void start_stack(Parse& parse, const XML_Char** attributes)
{
    OraFile& ora = *parse.ora;
    // No stack is open, yet a root was seen: this is a second root beside the first.
    if (parse.stacks == 0 && parse.root_seen) {
        say(ora, "the image holds more than one stack");
        stop(parse, Fault::ora_format);
        return;
    }
    // stacks includes the root, so it equals the nesting depth of the group about to open; a depth
    // of ora_most_depth itself passes.
    if (parse.stacks > ora_most_depth) {
        stop(parse, Fault::ora_limit);
        return;
    }
    // Hiding is inherited: a visible stack within a hidden one is stored as hidden, so a layer
    // need look only at its innermost stack.
    const bool above = parse.stacks > 0 && parse.hidden[parse.stacks - 1];
    parse.hidden[parse.stacks] = above || hidden_by(attributes);
    if (parse.stacks == 0) {
        parse.root_seen = true;
    } else {
        // Nested groups count here although they get no row, so items is at least the rows used in
        // either table and this limit keeps both in bounds.
        if (++parse.items > ora_most_layers) {
            stop(parse, Fault::ora_limit);
            return;
        }
        // With just the root open, this stack is a top-level group. Deeper ones leave parse.group
        // alone, so their layers are credited to the top-level group around them.
        if (parse.stacks == 1) {
            OraGroup& group = ora.groups[ora.group_count];
            const char* name = attribute(attributes, "name");
            name_bytes(name ? name : "", group.name);
            group.visible = !parse.hidden[parse.stacks];
            parse.group = ora.group_count++;
        }
    }
    ++parse.stacks;
}

void start_layer(Parse& parse, const XML_Char** attributes)
{
    OraFile& ora = *parse.ora;
    // Must come before the row is addressed, as the table has exactly ora_most_layers rows.
    if (++parse.items > ora_most_layers) {
        stop(parse, Fault::ora_limit);
        return;
    }
    // Messages count layers from 1, in file order.
    const long number = ora.layer_count + 1;
    OraLayer& layer = ora.layers[ora.layer_count];
    const char* src = attribute(attributes, "src");
    const char* name = attribute(attributes, "name");
    name_bytes(name ? name : "", layer.name);
    layer.x = 0;
    layer.y = 0;
    const char* x = attribute(attributes, "x");
    const char* y = attribute(attributes, "y");
    if ((x && !whole_number(x, &layer.x)) || (y && !whole_number(y, &layer.y))) {
        say(ora, "layer %ld's x or y is not a whole number", number);
        stop(parse, Fault::ora_format);
        return;
    }
    // A missing src becomes -1, the same as a name the archive does not hold, so both take one
    // error path.
    const zip_int64_t entry = src ? zip_name_locate(zip_of(ora), src, 0) : -1;
    if (entry < 0) {
        say(ora, "layer %ld's src is not a file in it", number);
        stop(parse, Fault::ora_format);
        return;
    }
    layer.entry = static_cast<long>(entry);
    layer.opaque = true;
    if (const char* opacity = attribute(attributes, "opacity")) {
        char* end = nullptr;
        const double value = std::strtod(opacity, &end);
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (end == opacity || !(value >= 0.0 && value <= 1.0)) {
            say(ora, "layer %ld's opacity is not a number from 0 to 1", number);
            stop(parse, Fault::ora_format);
            return;
        }
        layer.opaque = value >= 1.0;
    }
    // on_start calls this with a stack open, so stacks - 1 is a valid index.
    layer.visible = !parse.hidden[parse.stacks - 1] && !hidden_by(attributes);
    layer.group = parse.stacks > 1 ? parse.group : -1;
    // The row is counted last, so a layer refused above is not part of layer_count.
    ++ora.layer_count;
}

void XMLCALL on_start(void* context, const XML_Char* element, const XML_Char** attributes)
{
    Parse& parse = *static_cast<Parse*>(context);
    ++parse.elements;
    // A child within a layer raises ignored from 1 to 2; its end lowers it to 1 and the layer's
    // own end to 0.
    if (parse.ignored > 0) {
        ++parse.ignored;
        return;
    }
    if (parse.elements == 1) {
        if (std::strcmp(element, "image") != 0) {
            say(*parse.ora, "its root is not an image");
            stop(parse, Fault::ora_format);
            return;
        }
        start_image(parse, attributes);
    } else if (std::strcmp(element, "stack") == 0 && (parse.stacks > 0 || parse.elements == 2)) {
        start_stack(parse, attributes);
    } else if (std::strcmp(element, "layer") == 0 && parse.stacks > 0) {
        start_layer(parse, attributes);
        parse.ignored = 1;  // nothing a layer holds is read
    } else {
        parse.ignored = 1;  // text, filters, what a later version adds
    }
}

void XMLCALL on_end(void* context, const XML_Char* /*element*/)
{
    Parse& parse = *static_cast<Parse*>(context);
    --parse.elements;
    if (parse.ignored > 0) {
        --parse.ignored;
        return;
    }
    // Ends that get past the ignored test belong to image or a stack. After image's end elements
    // is 0, so that one closes no stack.
    if (parse.stacks > 0 && parse.elements >= 1) {
        --parse.stacks;
        // Only the root is left open, so layers that follow belong to no group.
        if (parse.stacks == 1)
            parse.group = -1;
    }
}

// expat calls this before it parses an internal subset, so the parse stops before entities
// declared there could be expanded.
void XMLCALL on_doctype(void* context, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    Parse& parse = *static_cast<Parse*>(context);
    say(*parse.ora, "stack.xml declares a document type");
    stop(parse, Fault::ora_format);
}

// Parses stack.xml's n bytes into ora's tables.
Fault parse_stack(OraFile& ora, const unsigned char* text, size_t n)
{
    // Allocated at full size at once, so rows do not move while the callbacks fill them. They
    // belong to ora from here on, and ora_free releases them even when this function fails.
    ora.layers = static_cast<OraLayer*>(std::calloc(ora_most_layers, sizeof(OraLayer)));
    ora.groups = static_cast<OraGroup*>(std::calloc(ora_most_layers, sizeof(OraGroup)));
    XML_Parser parser = ora.layers && ora.groups ? XML_ParserCreate("UTF-8") : nullptr;
    if (!parser)
        return Fault::read;
    Parse parse{&ora, parser};
    XML_SetUserData(parser, &parse);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetStartDoctypeDeclHandler(parser, on_doctype);
    // The text goes in as one final piece; ora_most_stack, 1 MiB, bounds n, so the cast to int
    // loses nothing.
    const XML_Status status =
        XML_Parse(parser, reinterpret_cast<const char*>(text), static_cast<int>(n), XML_TRUE);
    // A fault set by a callback also ends in an error status, and its own message must not be
    // replaced. Line and error code have to be read before the parser is freed.
    if (status != XML_STATUS_OK && parse.fault == Fault::none) {
        say(ora, "stack.xml line %lu: %s",
            static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
            XML_ErrorString(XML_GetErrorCode(parser)));
        parse.fault = Fault::ora_format;
    }
    XML_ParserFree(parser);
    // Well-formed XML can still lack these, as an image element with nothing in it does.
    if (parse.fault == Fault::none && (!parse.image_seen || !parse.root_seen)) {
        say(ora, "stack.xml holds no image with a stack");
        parse.fault = Fault::ora_format;
    }
    return parse.fault;
}

// The container's first entry must be "mimetype", holding "image/openraster".
Fault check_mimetype(OraFile& ora)
{
    const char* first = zip_get_num_entries(zip_of(ora), 0) > 0
                            ? zip_get_name(zip_of(ora), 0, ZIP_FL_ENC_RAW)
                            : nullptr;
    unsigned char* bytes = nullptr;
    size_t n = 0;
    if (first && std::strcmp(first, "mimetype") == 0) {
        // More than 64 bytes cannot be the expected 16 characters, so exceeding this limit is
        // reported as a wrong format.
        if (const Fault fault = unpack(ora, 0, 64, &bytes, &n); fault != Fault::none)
            return fault == Fault::ora_limit ? Fault::ora_format : fault;
    }
    static const char expected[] = "image/openraster";
    // bytes is still null when the first entry is missing or has another name.
    const bool right = bytes && n == sizeof expected - 1 && std::memcmp(bytes, expected, n) == 0;
    std::free(bytes);
    if (!right) {
        say(ora, "its first file is not the mimetype image/openraster");
        return Fault::ora_format;
    }
    return Fault::none;
}

Fault read_container(OraFile& ora, FILE* in)
{
    size_t size = 0;
    if (const Fault fault = read_whole_stream(in, ora_most_file, &ora.bytes, &size);
        fault != Fault::none)
        return fault == Fault::too_large ? Fault::ora_limit : fault;
    if (const Fault fault = check_zip_end(ora.bytes, size); fault != Fault::none)
        return fault;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 keeps libzip from freeing the buffer: it stays ora's and must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(ora.bytes, size, 0, &error);
    if (source) {
        // On success the archive takes over the source; on failure it is still this function's to
        // free.
        ora.zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!ora.zip)
            zip_source_free(source);
    }
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (!ora.zip)
        return code == ZIP_ER_MEMORY ? Fault::read : Fault::archive_damaged;
    // Checks the count libzip arrived at itself, beside the one from the end record.
    if (zip_get_num_entries(zip_of(ora), 0) > ora_most_entries)
        return Fault::ora_limit;
    if (const Fault fault = check_mimetype(ora); fault != Fault::none)
        return fault;
    const zip_int64_t stack = zip_name_locate(zip_of(ora), "stack.xml", 0);
    if (stack < 0) {
        say(ora, "it holds no stack.xml");
        return Fault::ora_format;
    }
    unsigned char* text = nullptr;
    size_t n = 0;
    Fault fault = unpack(ora, static_cast<zip_uint64_t>(stack), ora_most_stack, &text, &n);
    if (fault == Fault::none)
        fault = parse_stack(ora, text, n);
    // The tables hold copies of the names, so nothing points into the text any more; after a
    // failed unpack it is null and free does nothing.
    std::free(text);
    if (fault == Fault::none) {
        const zip_int64_t merged = zip_name_locate(zip_of(ora), "mergedimage.png", 0);
        ora.merged_entry = merged < 0 ? -1 : static_cast<long>(merged);
    }
    return fault;
}

}  // namespace

Fault ora_read(FILE* in, OraFile* ora)
{
    const Fault fault = read_container(*ora, in);
    // The tables may be partly filled, so zero counts hide their rows; the memory is left for
    // ora_free.
    if (fault != Fault::none) {
        ora->layer_count = 0;
        ora->group_count = 0;
    }
    return fault;
}

Fault ora_open_entry(OraFile& ora, long entry, FILE** stream)
{
    // Ends the life of the previous entry's bytes, so a stream still open on them must not be
    // read. The pointer is cleared because unpack may fail without setting it.
    std::free(ora.entry_bytes);
    ora.entry_bytes = nullptr;
    size_t n = 0;
    if (const Fault fault =
            unpack(ora, static_cast<zip_uint64_t>(entry), ora_most_entry, &ora.entry_bytes, &n);
        fault != Fault::none)
        return fault;
    // A memory stream of 0 bytes is refused by some C libraries: a stream at its end all the same.
    *stream = open_memory_reader(ora.entry_bytes, n ? n : 1);
    // The one byte offered is the NUL that unpack adds; seeking past it makes the first read find
    // the end.
    if (*stream && n == 0)
        std::fseek(*stream, 0, SEEK_END);
    return *stream ? Fault::none : Fault::read;
}

const char* ora_entry_name(const OraFile& ora, long entry)
{
    const char* name = zip_get_name(zip_of(ora), static_cast<zip_uint64_t>(entry), ZIP_FL_ENC_RAW);
    // A name libzip cannot give becomes an empty string, so callers need no null test.
    return name ? name : "";
}

void ora_free(OraFile* ora)
{
    // The archive reads from ora->bytes, so it is discarded before they are freed.
    if (ora->zip)
        zip_discard(zip_of(*ora));
    std::free(ora->bytes);
    std::free(ora->entry_bytes);
    std::free(ora->layers);
    std::free(ora->groups);
    *ora = OraFile{};
}
