// The end of a ZIP file, which archive/ and ora/ both check before libarchive or libzip reads
// one: its end-of-central-directory record.
#ifndef COMMON_ZIP_END_H
#define COMMON_ZIP_END_H

#include <cstddef>
#include <cstdint>

// Whether the n bytes end in a ZIP file's end-of-central-directory record (22 bytes and a
// comment of up to 65535, the comment's length the record's last field); *entries is the larger
// of the two counts of entries it gives (on this disk, in all), so that a reader can refuse a
// directory of a million entries before it takes it in.
inline bool find_zip_end(const uint8_t* bytes, size_t n, long* entries)
{
    const auto le16_at = [](const uint8_t* p) { return static_cast<long>(p[0] | p[1] << 8); };
    if (n < 22)
        return false;
    const size_t lowest = n - 22 > 65535 ? n - 22 - 65535 : 0;
    for (size_t at = n - 22 + 1; at-- > lowest;) {
        const uint8_t* p = bytes + at;
        if (p[0] != 'P' || p[1] != 'K' || p[2] != 5 || p[3] != 6 ||
            at + 22 + static_cast<size_t>(le16_at(p + 20)) != n)
            continue;
        const long here = le16_at(p + 8);
        const long all = le16_at(p + 10);
        *entries = here > all ? here : all;
        return true;
    }
    return false;
}

#endif
