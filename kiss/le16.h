// Little-endian 16-bit numbers, as every KiSS file stores them.
#ifndef KISS_LE16_H
#define KISS_LE16_H

#include <cstdint>

inline uint16_t get_le16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline void put_le16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

#endif
