// Writes the benchmark's pictures into the current folder. The same seed always gives the same
// files, so timings of two checkouts compare like with like.
//
//   rand8.kcf  rand8.cel  rand8.bmp  rand8.ppm   8-bit cell of random indices, 256 random colours
//   nib4.kcf   nib4.cel   nib4.bmp   nib4.ppm    4-bit cell, headerless colour file
//   art.ppm                                      about 40 colours in long runs
//   art_alpha.pam                                the same as RGB_ALPHA, colour 0 transparent
//   art16.ppm                                    the same runs in 16 of its colours, for -d 4
//   rand2.ppm                                    2 colours in random order
//   flood8.ppm                                   as rand8.ppm, but its 256 colours share one
//                                                slot of a fixed multiplicative colour hash
//   small.cel  small.ppm                         64 x 64 part of the 8-bit picture
//   color32.cel  color32.ppm                     32-bit cell of random colours and alpha
//   shades.ppm                                   5000 distinct shades in runs of 1 to 64, for -m
//
// usage: make_workload [size]   (default 4000: size x size pixels)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uint64_t seed = 0x5eed0f9a11ULL;

// splitmix64: fast, and the same on every platform.
uint32_t next_random()
{
    uint64_t z = (seed += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

struct Rgb {
    uint8_t r, g, b;
};

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, unsigned v)
{
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}

void put32(Bytes& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void save(const char* name, const Bytes& data)
{
    FILE* f = std::fopen(name, "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "make_workload: cannot write %s\n", name);
        std::exit(1);
    }
}

// n colours, all different.
std::vector<Rgb> distinct_colors(int n)
{
    std::vector<Rgb> colors;
    while (static_cast<int>(colors.size()) < n) {
        const uint32_t v = next_random();
        const Rgb c{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
        bool seen = false;
        for (const Rgb& o : colors)
            seen = seen || (o.r == c.r && o.g == c.g && o.b == c.b);
        if (!seen)
            colors.push_back(c);
    }
    return colors;
}

// 256 colours that a lookup hashing the key 1 << 24 | r << 16 | g << 8 | b with the fixed
// multiplier 2654435761 into 4096 slots puts all in one slot: the worst case of such a table,
// which a picture can force when the hash is the same in every run.
std::vector<Rgb> flooding_colors()
{
    std::vector<Rgb> colors;
    for (uint32_t c = 0; c < (1u << 24) && colors.size() < 256; ++c) {
        const uint32_t key = (1u << 24) | c;
        if (((key * 2654435761u) >> 20) == 0)
            colors.push_back(Rgb{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
    return colors;
}

Bytes cel_header(int bits, int w, int h)
{
    Bytes out = {'K', 'i', 'S', 'S', 32, uint8_t(bits), 0, 0};
    put16(out, w);
    put16(out, h);
    out.resize(32, 0);
    return out;
}

// Headered cell; indices one per pixel, packed two to a byte for 4 bits.
Bytes make_cel(int bits, int w, int h, const Bytes& indices)
{
    Bytes out = cel_header(bits, w, h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &indices[size_t(y) * w];
        if (bits == 8) {
            out.insert(out.end(), row, row + w);
        } else {
            for (int x = 0; x < w; x += 2)
                out.push_back(uint8_t(row[x] << 4 | (x + 1 < w ? row[x + 1] : 0)));
        }
    }
    return out;
}

Bytes make_ppm(int w, int h, const std::vector<Rgb>& colors, const Bytes& indices)
{
    char head[64];
    const int n = std::snprintf(head, sizeof head, "P6\n%d %d\n255\n", w, h);
    Bytes out(head, head + n);
    out.reserve(out.size() + size_t(3) * w * h);
    for (size_t i = 0; i < indices.size(); ++i) {
        const Rgb c = colors[indices[i]];
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}

// RGB_ALPHA PAM as pixspill -t writes it: alpha 0 where the index is 0, 255 elsewhere.
Bytes make_alpha_pam(int w, int h, const std::vector<Rgb>& colors, const Bytes& indices)
{
    char head[128];
    const int n = std::snprintf(
        head, sizeof head,
        "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", w, h);
    Bytes out(head, head + n);
    out.reserve(out.size() + size_t(4) * w * h);
    for (const uint8_t index : indices) {
        const Rgb c = colors[index];
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
        out.push_back(index == 0 ? 0 : 255);
    }
    return out;
}

// Uncompressed BMP of 4 or 8 bits, rows bottom-up, each padded to 4 bytes.
Bytes make_bmp(int bits, int w, int h, const std::vector<Rgb>& colors, const Bytes& indices)
{
    const uint32_t entries = 1u << bits;
    const uint32_t row_size = (uint32_t(w) * bits + 31) / 32 * 4;
    const uint32_t offset = 14 + 40 + 4 * entries;
    Bytes out = {'B', 'M'};
    put32(out, offset + row_size * h);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, w);
    put32(out, h);
    put16(out, 1);
    put16(out, bits);
    put32(out, 0);
    put32(out, row_size * h);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, entries);
    put32(out, 0);
    for (uint32_t k = 0; k < entries; ++k) {
        out.push_back(colors[k].b);
        out.push_back(colors[k].g);
        out.push_back(colors[k].r);
        out.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        const uint8_t* row = &indices[size_t(y) * w];
        Bytes packed(row_size, 0);
        for (int x = 0; x < w; ++x) {
            if (bits == 8)
                packed[x] = row[x];
            else
                packed[x / 2] |= uint8_t(x % 2 ? row[x] : row[x] << 4);
        }
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const int size = argc > 1 ? std::atoi(argv[1]) : 4000;
    if (size < 64 || size > 65535) {
        std::fprintf(stderr, "usage: make_workload [size 64..65535]\n");
        return 1;
    }
    const size_t pixels = size_t(size) * size;

    // 8 bits: 256 distinct colours in one group of a headered 24-bit colour file.
    const std::vector<Rgb> colors8 = distinct_colors(256);
    Bytes kcf8 = {'K', 'i', 'S', 'S', 16, 24, 0, 0};
    put16(kcf8, 256);
    put16(kcf8, 1);
    kcf8.resize(32, 0);
    for (const Rgb& c : colors8)
        kcf8.insert(kcf8.end(), {c.r, c.g, c.b});
    Bytes indices(pixels);
    for (uint8_t& i : indices)
        i = uint8_t(next_random());
    save("rand8.kcf", kcf8);
    save("rand8.cel", make_cel(8, size, size, indices));
    save("rand8.bmp", make_bmp(8, size, size, colors8, indices));
    save("rand8.ppm", make_ppm(size, size, colors8, indices));
    save("flood8.ppm", make_ppm(size, size, flooding_colors(), indices));

    Bytes small_indices;
    for (int y = 0; y < 64; ++y)
        small_indices.insert(small_indices.end(), &indices[size_t(y) * size],
                             &indices[size_t(y) * size] + 64);
    save("small.cel", make_cel(8, 64, 64, small_indices));
    save("small.ppm", make_ppm(64, 64, colors8, small_indices));

    // 4 bits: a headerless colour file, 10 groups of 16 twelve-bit colours; pixels use group 0.
    Bytes kcf4;
    std::vector<Rgb> colors4;
    for (int k = 0; k < 160; ++k) {
        const uint32_t v = next_random();
        const uint8_t r = v & 15;
        const uint8_t g = (v >> 4) & 15;
        const uint8_t b = (v >> 8) & 15;
        kcf4.push_back(uint8_t(r << 4 | b));
        kcf4.push_back(g);
        if (k < 16)
            colors4.push_back(Rgb{uint8_t(r * 17), uint8_t(g * 17), uint8_t(b * 17)});
    }
    for (uint8_t& i : indices)
        i = uint8_t(next_random() & 15);
    save("nib4.kcf", kcf4);
    save("nib4.cel", make_cel(4, size, size, indices));
    save("nib4.bmp", make_bmp(4, size, size, colors4, indices));
    save("nib4.ppm", make_ppm(size, size, colors4, indices));

    // Artwork: 40 colours in runs of 32 to 2079 pixels, running on from row to row.
    const std::vector<Rgb> art_colors = distinct_colors(40);
    size_t at = 0;
    while (at < pixels) {
        const uint8_t c = uint8_t(next_random() % 40);
        size_t run = 32 + next_random() % 2048;
        for (; run > 0 && at < pixels; --run)
            indices[at++] = c;
    }
    save("art.ppm", make_ppm(size, size, art_colors, indices));
    save("art_alpha.pam", make_alpha_pam(size, size, art_colors, indices));
    {
        // Draws no random numbers, so the pictures after it stay as they were.
        std::vector<uint8_t> indices16(indices);
        for (uint8_t& i : indices16)
            i = uint8_t(i % 16);
        save("art16.ppm", make_ppm(size, size, art_colors, indices16));
    }

    // Two colours at random: the colour changes at every other pixel, unpredictably.
    const std::vector<Rgb> two_colors = distinct_colors(2);
    for (uint8_t& i : indices)
        i = uint8_t(next_random() & 1);
    save("rand2.ppm", make_ppm(size, size, two_colors, indices));

    // 32 bits: blue, green, red, alpha of random values, file mark 33; the PPM is its colours.
    Bytes cel32 = cel_header(32, size, size);
    cel32[4] = 33;
    char head[64];
    const int n = std::snprintf(head, sizeof head, "P6\n%d %d\n255\n", size, size);
    Bytes ppm32(head, head + n);
    cel32.reserve(cel32.size() + 4 * pixels);
    ppm32.reserve(ppm32.size() + 3 * pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t v = next_random();
        const uint8_t b = v & 0xFF;
        const uint8_t g = (v >> 8) & 0xFF;
        const uint8_t r = (v >> 16) & 0xFF;
        const uint8_t a = v >> 24;
        cel32.insert(cel32.end(), {b, g, r, a});
        ppm32.insert(ppm32.end(), {r, g, b});
    }
    save("color32.cel", cel32);
    save("color32.ppm", ppm32);

    // 5000 shades, each a colour of its own, in runs of 1 to 64 pixels: what -m snaps.
    Bytes shades(head, head + n);
    shades.reserve(shades.size() + 3 * pixels);
    for (size_t pos = 0; pos < pixels;) {
        const uint32_t shade = next_random() % 5000;
        const uint8_t r = uint8_t(shade % 256);
        const uint8_t g = uint8_t(shade / 256 * 13);
        const uint8_t b = uint8_t(255 - shade % 251);
        for (size_t run = 1 + next_random() % 64; run > 0 && pos < pixels; --run, ++pos)
            shades.insert(shades.end(), {r, g, b});
    }
    save("shades.ppm", shades);
    return 0;
}
