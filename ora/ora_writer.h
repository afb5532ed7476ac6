// An OpenRaster file (.ora) built in memory: the ZIP container (libzip) that editors open as a
// layered picture, its mimetype entry first and stored, stack.xml describing the layers and
// their groups, and the PNG files the caller encodes (layers, mergedimage.png, the thumbnail).
// The same calls give the same bytes: every entry has the time 1980-01-01 00:00, fixed
// attributes and no extra field.
//
//   OraWriter ora;
//   ora_begin(ora, width, height);
//   ora_open_stack(ora, "#1"); ora_add_layer(ora, "#1 SHIRT.CEL", x, y, png, size); ...
//   ora_close_stack(ora);
//   ora_add_file(ora, "mergedimage.png", png, size); ...
//   ora_finish(ora, &bytes, &size);  ... ora_free(ora);
#ifndef ORA_ORA_WRITER_H
#define ORA_ORA_WRITER_H

#include <cstddef>
#include <cstdint>

#include "common/fault.h"

// Groups nest at most this deep.
constexpr int ora_most_depth = 32;

struct OraText {
    char* bytes = nullptr;  // malloc'd
    size_t size = 0;
    size_t capacity = 0;
};

// One file being built; the fields are the writer's own. ora_free frees it whatever happened.
struct OraWriter {
    void* zip = nullptr;     // libzip's archive
    void* source = nullptr;  // the memory it is written into
    OraText stack;           // stack.xml so far
    int depth = 0;           // groups open
    long layers = 0;         // layer files added, which names the next
    bool failed = false;     // memory ran short or libzip refused: ora_finish fails
    uint8_t* finished = nullptr;
};

// Starts a file of a canvas of width x height pixels with its mimetype entry and the opening of
// stack.xml. Fault::none, or Fault::write when memory is short.
Fault ora_begin(OraWriter& ora, long width, long height);

// Opens a group (a <stack>) called name, into which the layers and groups until its
// ora_close_stack go; the first added is on top.
void ora_open_stack(OraWriter& ora, const char* name);
void ora_close_stack(OraWriter& ora);

// Adds a visible, opaque layer called name at x, y on the canvas, its picture the PNG file of
// size bytes at png (copied), stored as data/NNNN.png.
void ora_add_layer(OraWriter& ora, const char* name, long x, long y, const uint8_t* png,
                   size_t size);

// Adds the file at path in the container (mergedimage.png, Thumbnails/thumbnail.png), bytes
// copied, stored.
void ora_add_file(OraWriter& ora, const char* path, const uint8_t* bytes, size_t size);

// Ends stack.xml and writes the container into memory: *bytes (the writer's, until ora_free) of
// *size bytes. Fault::none, or Fault::write when any call before failed or libzip did (nothing
// to write then).
Fault ora_finish(OraWriter& ora, const uint8_t** bytes, size_t* size);

void ora_free(OraWriter& ora);

// A layer's name as stack.xml holds it: each byte of the name below 0x80 as itself (& < > " '
// and the control bytes as character references), each byte from 0x80 on as the character of
// that number (so that names in an old code page go in and come back byte for byte), into
// out (out_size bytes, NUL-terminated; a name that does not fit is cut).
void ora_attribute_text(const char* name, char* out, size_t out_size);

#endif
