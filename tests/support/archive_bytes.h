// LZH and ZIP archives as bytes built in the tests: stored entries, with the fields that hostile
// archives lie in (names, claimed sizes, entry counts, a link's attributes) given as they are to
// be written.
#ifndef TESTS_ARCHIVE_BYTES_H
#define TESTS_ARCHIVE_BYTES_H

#include <cstdint>
#include <string>
#include <vector>

namespace archive_bytes {

inline void put16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

inline void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// CRC-16 as LZH checks it (reflected polynomial 0xA001, from 0).
inline uint16_t crc16(const std::string& data)
{
    uint16_t crc = 0;
    for (const char c : data) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? static_cast<uint16_t>(crc >> 1 ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

// CRC-32 as ZIP checks it.
inline uint32_t crc32(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

}  // namespace archive_bytes

// One file of an LZH archive: stored (-lh0-) unless method says otherwise, its original size
// the data's unless claimed gives another.
struct LzhMember {
    std::string name;
    std::string data;
    std::string method = "-lh0-";
    int64_t claimed = -1;
};

// An LZH archive of level-0 headers, each with its checksum and the data's CRC-16, and the end
// mark (a 0 byte) after the last.
inline std::string lzh_archive(const std::vector<LzhMember>& members)
{
    using namespace archive_bytes;
    std::string out;
    for (const LzhMember& m : members) {
        std::string header = m.method;
        put32(header, static_cast<uint32_t>(m.data.size()));
        put32(header, static_cast<uint32_t>(m.claimed >= 0 ? m.claimed : static_cast<int64_t>(m.data.size())));
        put32(header, 0x00210000);  // 1980-01-01, 00:00
        header.push_back(0x20);     // attribute: archive
        header.push_back(0);        // level 0
        header.push_back(static_cast<char>(m.name.size()));
        header += m.name;
        put16(header, crc16(m.data));
        int sum = 0;
        for (const char c : header)
            sum += static_cast<uint8_t>(c);
        out.push_back(static_cast<char>(header.size()));
        out.push_back(static_cast<char>(sum & 0xFF));
        out += header + m.data;
    }
    out.push_back(0);
    return out;
}

// One file of a ZIP archive, stored; external is the central directory's external attributes
// (a Unix mode in the high half, with made_by 3 for Unix: 0120777 << 16 is a link).
struct ZipMember {
    std::string name;
    std::string data;
    uint32_t external = 0;
    int made_by = 0;
};

// A ZIP archive of stored entries, their central directory and its end record, which counts
// the entries (or counted, when it is given).
inline std::string zip_archive(const std::vector<ZipMember>& members, long counted = -1)
{
    using namespace archive_bytes;
    std::string out;
    std::string directory;
    for (const ZipMember& m : members) {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = crc32(m.data);
        const auto size = static_cast<uint32_t>(m.data.size());
        out += "PK\x03\x04";
        put16(out, 10);  // version needed
        put16(out, 0);   // flags
        put16(out, 0);   // stored
        put32(out, 0x00210000);
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, static_cast<uint32_t>(m.name.size()));
        put16(out, 0);
        out += m.name + m.data;
        directory += "PK\x01\x02";
        put16(directory, static_cast<uint32_t>(m.made_by << 8 | 20));
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0x00210000);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, static_cast<uint32_t>(m.name.size()));
        put16(directory, 0);  // extra
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, m.external);
        put32(directory, offset);
        directory += m.name;
    }
    const auto at = static_cast<uint32_t>(out.size());
    out += directory;
    const auto count = static_cast<uint32_t>(counted >= 0 ? counted : static_cast<long>(members.size()));
    out += "PK\x05\x06";
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<uint32_t>(directory.size()));
    put32(out, at);
    put16(out, 0);
    return out;
}

#endif
