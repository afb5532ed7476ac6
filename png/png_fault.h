// What can go wrong in reading or writing a PNG: one value, passed up to the program, which
// maps it onto its own fault and message (the header read error, the convert error, the read
// and write errors of its other inputs and outputs).
#ifndef PNG_PNG_FAULT_H
#define PNG_PNG_FAULT_H

#include "common/fault.h"

enum class PngFault {
    none,
    // Before the picture data: a signature that is not PNG's, an IHDR field out of range, a
    // width or height above 65535, a damaged or missing PLTE or tRNS, a tRNS that cannot apply,
    // a chunk before the first IDAT that is damaged (bad CRC, a type that is not four letters)
    // or above the chunk limits, or input that ends there.
    header,
    // From the first IDAT on: a bad CRC, a bad zlib stream, data that ends before the last
    // row or before IEND, an index beyond the palette, a damaged chunk framing, a tRNS.
    pixels,
    // An interlaced picture whose decoded image is above png_interlaced_limit: it is found in
    // the header, before anything is allocated for it.
    too_large,
    // The input stream reported an error (not its end).
    read,
    // The output stream took fewer bytes than it was given.
    write,
};

// The enumerator's name ("pixels"), or "unknown fault" for a value that is none.
inline const char* fault_name(PngFault fault)
{
    switch (fault) {
    case PngFault::none:
        return "none";
    case PngFault::header:
        return "header";
    case PngFault::pixels:
        return "pixels";
    case PngFault::too_large:
        return "too_large";
    case PngFault::read:
        return "read";
    case PngFault::write:
        return "write";
    }
    return "unknown fault";
}

// GoogleTest's printer, as for Fault in common/fault.h.
#ifdef PIXTOOLS_GTEST_PRINTERS
inline void PrintTo(PngFault fault, std::ostream* out)
{
    const char* name = fault_name(fault);
    if (std::strcmp(name, "unknown fault") == 0)
        *out << name << " (" << static_cast<int>(fault) << ')';
    else
        *out << "PngFault::" << name;
}
#endif

// The one mapping onto the programs' faults: what the header holds (header, and too_large,
// found there) is Fault::header wherever it shows; every other fault is that of the stage it
// came in, which the caller names: Fault::header for png_read_start (a stream error included),
// Fault::pixels for the rows and the end of a read, Fault::write_pixels for a written row,
// Fault::write for the start and the end of a write.
inline Fault fault_of(PngFault fault, Fault stage)
{
    switch (fault) {
    case PngFault::none:
        return Fault::none;
    case PngFault::header:
    case PngFault::too_large:
        return Fault::header;
    case PngFault::pixels:
    case PngFault::read:
    case PngFault::write:
        break;
    }
    return stage;
}

#endif
