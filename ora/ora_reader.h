// An OpenRaster file (.ora) read: the ZIP container (libzip) held whole in memory, its mimetype
// entry checked, stack.xml parsed (expat) into the layers top first with their names,
// positions, visibility and the group each is in, and each layer's PNG file opened as a stream
// for the caller's PNG reader. Bounded for hostile files: every limit below is checked before
// what it bounds is read or kept.
//
// Memory: the file itself (at most ora_most_file bytes), stack.xml unpacked (at most
// ora_most_stack bytes) while it is parsed, the layer and group tables (at most ora_most_layers
// rows of about 300 bytes), and one PNG file unpacked at a time (at most ora_most_entry bytes).
//
//   OraFile ora;
//   if (ora_read(in, &ora) == Fault::none)
//       for each of ora.layer_count layers: ora_open_entry(ora, ora.layers[i].entry, &stream);
//   ora_free(&ora);
#ifndef ORA_ORA_READER_H
#define ORA_ORA_READER_H

#include <cstddef>
#include <cstdio>

#include "common/fault.h"
#include "ora/ora_writer.h"

// The limits, far above what a layered doll holds; a file past one is refused with
// Fault::ora_limit. Groups nest at most ora_most_depth deep (the root stack not counted).
constexpr size_t ora_most_file = size_t(64) << 20;   // the .ora's bytes
constexpr long ora_most_entries = 4096;              // entries of the container
constexpr size_t ora_most_stack = size_t(1) << 20;   // stack.xml unpacked
constexpr size_t ora_most_entry = size_t(64) << 20;  // one PNG file unpacked
constexpr long ora_most_layers = 4096;               // layers and groups together
constexpr long ora_most_side = 65535;                // the canvas's width and height
constexpr size_t ora_name_size = 256;  // a layer's or group's name, with its NUL (longer: cut)

// One layer, as stack.xml gives it. name is the layer's name as bytes: characters U+0080 to
// U+00FF as the byte of that number and the control pictures U+2400 to U+241F and U+2421 as
// control bytes (so that ora_attribute_text's names come back byte for byte), every other
// character as its UTF-8.
struct OraLayer {
    char name[ora_name_size];
    long entry;  // the container's entry of its PNG file (src)
    long x;      // where its top left pixel stands on the canvas
    long y;
    bool visible;  // its visibility and that of every group it is in
    bool opaque;   // opacity 1 (or none given)
    long group;    // the top-level group it is in (an index of groups), -1 for none
};

// A group of the root stack; groups nested in it are part of it.
struct OraGroup {
    char name[ora_name_size];
    bool visible;
};

// A file read; the fields up to detail are the caller's to read, the rest the reader's.
struct OraFile {
    long width = 0;  // the canvas, 1..ora_most_side
    long height = 0;
    OraLayer* layers = nullptr;  // top first; malloc'd
    long layer_count = 0;
    OraGroup* groups = nullptr;  // in stack order; malloc'd
    long group_count = 0;
    long merged_entry = -1;  // mergedimage.png's entry, -1 when there is none
    // What Fault::ora_format found ("stack.xml line 3: mismatched tag"), or for Fault::
    // archive_method the method or "encryption".
    char detail[192] = {};

    void* zip = nullptr;
    unsigned char* bytes = nullptr;        // the file, malloc'd
    unsigned char* entry_bytes = nullptr;  // the entry opened last, malloc'd
};

// Consumes the stream to its end and reads it as an OpenRaster file into ora, which must be
// fresh. Fault::none; Fault::read when the stream fails or memory is short; Fault::
// archive_damaged for bytes that are no ZIP archive libzip opens whole (cut short, damaged);
// Fault::ora_limit past a limit above (the entry count found in the archive's end record before
// libzip reads its directory); Fault::archive_method for stack.xml packed by a method libzip
// does not unpack, or encrypted; Fault::ora_format, detail saying why, for a container whose
// first entry is not "mimetype" holding "image/openraster", without stack.xml, or whose
// stack.xml is not well-formed (line given), declares a document type, has no <image> of a
// width and height 1..ora_most_side holding one <stack>, or has a layer without a src entry in
// the container or of a position or opacity that is not a number. After a fault ora holds no
// layer; ora_free frees it whatever happened.
Fault ora_read(FILE* in, OraFile* ora);

// Unpacks entry (a layer's, or merged_entry) and opens a stream on its bytes, which stay the
// reader's until the next ora_open_entry or ora_free; the caller closes the stream. Fault::none;
// Fault::ora_limit for an entry above ora_most_entry unpacked (told before it is unpacked);
// Fault::archive_method, detail naming it, for a method not unpacked or encryption;
// Fault::archive_damaged when its data is damaged (a check value that does not match, shorter
// than it claims); Fault::read when memory is short.
Fault ora_open_entry(OraFile& ora, long entry, FILE** stream);

// The entry's name in the container ("data/0001.png").
const char* ora_entry_name(const OraFile& ora, long entry);

void ora_free(OraFile* ora);

#endif
