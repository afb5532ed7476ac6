// The OpenRaster reader in-process: what the writer writes comes back (names byte for byte,
// places, groups); stack.xml's visibility and opacity; every limit and every damage refused
// with its fault, whatever part of the file it is in; no prefix of a valid file reads.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/platform.h"
#include "ora/ora_reader.h"
#include "ora/ora_writer.h"

namespace {

// Builds OpenRaster archives in memory, hands them to ora_read and checks the fault, the fields of
// OraFile and the bytes of single entries. Archives come from two sides: written_file uses the
// project's own writer, while zip_of and ora_of pack hand-made XML through libzip, so that
// malformed input can be made too. read_bytes puts the outcome in a Read, which frees its OraFile
// when it goes out of scope. entry_text then opens an entry by the number that the OraFile gives.
// Some tests patch bytes of a finished archive, which relies on entries being stored uncompressed
// and on fixed offsets in ZIP records.
struct Entry {
    std::string name;
    std::string data;
    // Off by default, so the data stands in the archive as it is and a test can find and change it
    // there.
    bool deflate = false;
};

// A ZIP of the entries in order, through libzip.
std::string zip_of(const std::vector<Entry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close gives up the archive's reference to the source; this extra one keeps the finished
    // bytes readable afterwards, until zip_source_free.
    zip_source_keep(source);
    zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    for (const Entry& e : entries) {
        // The one byte more keeps malloc from being asked for 0 bytes when an entry is empty. The
        // copy must come from malloc because the last argument of zip_source_buffer, 1, makes
        // libzip release it with free.
        void* copy = std::malloc(e.data.size() + 1);
        std::memcpy(copy, e.data.data(), e.data.size());
        const zip_int64_t at =
            zip_file_add(zip, e.name.c_str(), zip_source_buffer(zip, copy, e.data.size(), 1), 0);
        // Set for stored entries as well, since libzip would otherwise choose to deflate.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(at), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // libzip writes the archive only here, so the size and the bytes are taken from the source
    // after this call.
    zip_close(zip);
    zip_stat_t stat;
    zip_source_stat(source, &stat);
    std::string bytes(stat.size, '\0');
    zip_source_open(source);
    zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    zip_source_free(source);
    zip_error_fini(&error);
    return bytes;
}

std::string ora_of(const std::string& stack, std::vector<Entry> more = {{"a.png", "A"}})
{
    // The mimetype comes first and stored, as the reader demands of the first file; stack.xml is
    // deflated, so reading it is also tested through decompression.
    std::vector<Entry> entries = {{"mimetype", "image/openraster"}, {"stack.xml", stack, true}};
    entries.insert(entries.end(), more.begin(), more.end());
    return zip_of(entries);
}

struct Read {
    Fault fault;
    OraFile ora;
    Read() = default;
    // A copy would free the same OraFile twice. The destructor frees it after a refused read as
    // well.
    Read(const Read&) = delete;
    ~Read() { ora_free(&ora); }
};

void read_bytes(const std::string& bytes, Read& read)
{
    // An empty buffer is opened as one byte, the string's terminating null, and the fgetc below
    // consumes it, so ora_read starts at the end of the stream.
    FILE* in = open_memory_reader(const_cast<char*>(bytes.data()), bytes.size() ? bytes.size() : 1);
    if (bytes.empty())
        std::fgetc(in);
    read.fault = ora_read(in, &read.ora);
    // Tests open entries after this close, some when the string behind the stream is gone too, so
    // the OraFile has to hold whatever ora_open_entry needs.
    std::fclose(in);
}

// Gives an empty text on a fault, which looks the same as an empty entry, so callers check the
// fault as well.
std::string entry_text(OraFile& ora, long entry, Fault* fault)
{
    FILE* stream = nullptr;
    *fault = ora_open_entry(ora, entry, &stream);
    if (*fault != Fault::none)
        return "";
    std::string text;
    // c is an int so that a byte 0xFF is not taken for EOF.
    for (int c; (c = std::fgetc(stream)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(stream);
    return text;
}

// What the writer writes, with names of every kind of byte.
std::string written_file()
{
    OraWriter writer;
    ora_begin(writer, 30, 20);
    ora_open_stack(writer, "#1");
    // The name mixes markup characters with a byte above ASCII and with 0x01, which XML 1.0 does
    // not allow even as a character reference, so it comes back only if writer and reader agree on
    // an encoding.
    ora_add_layer(writer, "#1 b&<\xe9\x01\x7f.cel", -2, 5, reinterpret_cast<const uint8_t*>("one"), 3);
    ora_add_layer(writer, "#1 \"q\".cel", 3, 4, reinterpret_cast<const uint8_t*>("two"), 3);
    ora_close_stack(writer);
    ora_add_layer(writer, "screen", 0, 0, reinterpret_cast<const uint8_t*>("three"), 5);
    ora_add_file(writer, "mergedimage.png", reinterpret_cast<const uint8_t*>("m"), 1);
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(ora_finish(writer, &bytes, &size), Fault::none);
    // Copied before ora_free releases the writer.
    std::string file(reinterpret_cast<const char*>(bytes), size);
    ora_free(writer);
    return file;
}

TEST(OraReader, ReadsWhatTheWriterWritesNamesByteForByte)
{
    Read read;
    read_bytes(written_file(), read);
    ASSERT_EQ(read.fault, Fault::none) << read.ora.detail;
    OraFile& ora = read.ora;
    EXPECT_EQ(ora.width, 30);
    EXPECT_EQ(ora.height, 20);
    ASSERT_EQ(ora.layer_count, 3);
    ASSERT_EQ(ora.group_count, 1);
    EXPECT_STREQ(ora.groups[0].name, "#1");
    // Group is an index into ora.groups; -1 marks the layer added after the stack was closed.
    const struct {
        const char* name;
        long x, y, group;
        const char* data;
    } want[] = {{"#1 b&<\xe9\x01\x7f.cel", -2, 5, 0, "one"}, {"#1 \"q\".cel", 3, 4, 0, "two"}, {"screen", 0, 0, -1, "three"}};
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const OraLayer& layer = ora.layers[i];
        EXPECT_STREQ(layer.name, want[i].name);
        EXPECT_EQ(layer.x, want[i].x);
        EXPECT_EQ(layer.y, want[i].y);
        EXPECT_EQ(layer.group, want[i].group);
        EXPECT_TRUE(layer.visible && layer.opaque);
        Fault fault = Fault::none;
        EXPECT_EQ(entry_text(ora, layer.entry, &fault), want[i].data);
        EXPECT_EQ(fault, Fault::none);
    }
    Fault fault = Fault::none;
    EXPECT_EQ(entry_text(ora, ora.merged_entry, &fault), "m");
}

TEST(OraReader, HiddenGroupsHideTheirLayersAndNestedGroupsAreTheOuterOnes)
{
    Read read;
    // Four layers count: the text and the layer inside a layer are passed over, so the src
    // 'nowhere' raises no fault. The stack 'deep' makes no group of its own; its layer belongs to
    // 'h', group 1.
    read_bytes(ora_of("<image w='4' h='3'><stack>"
                      "<stack name='g' visibility='hidden'><layer src='a.png' name='in'/></stack>"
                      "<stack name='h'><stack name='deep'><layer src='a.png' name='deeper' opacity='0.5' x=' 7 '/></stack>"
                      "<layer src='a.png' visibility='hidden'/></stack>"
                      "<text>x</text><layer src='a.png' name='\xe2\x80\xa2 top'><layer src='nowhere'/></layer>"
                      "</stack></image>"),
               read);
    ASSERT_EQ(read.fault, Fault::none) << read.ora.detail;
    const OraFile& ora = read.ora;
    ASSERT_EQ(ora.layer_count, 4);
    ASSERT_EQ(ora.group_count, 2);
    EXPECT_FALSE(ora.groups[0].visible);
    EXPECT_TRUE(ora.groups[1].visible);
    EXPECT_EQ(ora.layers[0].group, 0);
    EXPECT_FALSE(ora.layers[0].visible);
    EXPECT_EQ(ora.layers[1].group, 1);
    EXPECT_TRUE(ora.layers[1].visible);
    EXPECT_FALSE(ora.layers[1].opaque);
    EXPECT_EQ(ora.layers[1].x, 7);
    EXPECT_FALSE(ora.layers[2].visible);
    EXPECT_EQ(ora.layers[3].group, -1);
    EXPECT_STREQ(ora.layers[3].name, "\xe2\x80\xa2 top");  // past U+00FF: its UTF-8
    // The archive has no mergedimage.png, which is no fault.
    EXPECT_EQ(ora.merged_entry, -1);
}

// The groups lie inside the image's own stack, so nested(32) opens 33 stack elements, and that one
// still passes the limit of 32 groups.
std::string nested(int groups)
{
    std::string xml = "<image w='1' h='1'><stack>";
    for (int i = 0; i < groups; ++i)
        xml += "<stack>";
    xml += "<layer src='a.png'/>";
    for (int i = 0; i < groups; ++i)
        xml += "</stack>";
    return xml + "</stack></image>";
}

std::string layers(long n)
{
    std::string xml = "<image w='1' h='1'><stack>";
    for (long i = 0; i < n; ++i)
        xml += "<layer src='a.png'/>";
    return xml + "</stack></image>";
}

// A ZIP whose end record claims n entries.
std::string claiming_entries(unsigned n)
{
    std::string bytes = ora_of(layers(1));
    // Without an archive comment the end record is the last 22 bytes. Its entry counts, for this
    // disk and in total, are little-endian at 8 and 10: 4097 is 0x1001, so 01 then 10. The archive
    // really holds three entries.
    const size_t end = bytes.size() - 22;
    bytes[end + 8] = bytes[end + 10] = static_cast<char>(n & 0xFF);
    bytes[end + 9] = bytes[end + 11] = static_cast<char>(n >> 8);
    return bytes;
}

TEST(OraReader, RefusesDamageAndWhatPassesALimitEachWithItsFault)
{
    const std::string good = ora_of(layers(1));
    // Everything is stored here, so "<image" can be found in the raw bytes. The change would also
    // break the XML, so archive_damaged shows that the check value is judged before the content.
    std::string bad_crc = zip_of({{"mimetype", "image/openraster"}, {"stack.xml", layers(1)}, {"a.png", "A"}});
    bad_crc[bad_crc.find("<image") + 1] = 'X';
    // Limits are tried on both sides, 32 and 33 groups or 4096 and 4097 layers, so a limit moved
    // by one shows. The detail is compared for ora_format only.
    const struct {
        const char* what;
        std::string bytes;
        Fault fault;
        const char* detail;
    } cases[] = {
        {"empty", "", Fault::archive_damaged, ""},
        {"no ZIP", "PK\3\4 and nothing", Fault::archive_damaged, ""},
        {"stack.xml damaged", bad_crc, Fault::archive_damaged, ""},
        {"mimetype second", zip_of({{"stack.xml", layers(1)}, {"mimetype", "image/openraster"}}), Fault::ora_format,
         "its first file is not the mimetype image/openraster"},
        {"another mimetype", zip_of({{"mimetype", "image/png"}, {"stack.xml", layers(1)}}), Fault::ora_format,
         "its first file is not the mimetype image/openraster"},
        {"no stack.xml", zip_of({{"mimetype", "image/openraster"}}), Fault::ora_format, "it holds no stack.xml"},
        {"not well-formed", ora_of("<image w='1' h='1'>\n<stack>\n</image>"), Fault::ora_format, "stack.xml line 3: mismatched tag"},
        {"a document type", ora_of("<!DOCTYPE a [<!ENTITY e 'x'>]><image w='1' h='1'><stack/></image>"), Fault::ora_format,
         "stack.xml declares a document type"},
        {"root not image", ora_of("<stack/>"), Fault::ora_format, "its root is not an image"},
        {"no width", ora_of("<image h='1'><stack/></image>"), Fault::ora_format, "the image's w and h are not 1 to 65535"},
        {"width 65536", ora_of("<image w='65536' h='1'><stack/></image>"), Fault::ora_format, "the image's w and h are not 1 to 65535"},
        {"no stack", ora_of("<image w='1' h='1'/>"), Fault::ora_format, "stack.xml holds no image with a stack"},
        {"two stacks", ora_of("<image w='1' h='1'><stack/><stack/></image>"), Fault::ora_format, "the image holds more than one stack"},
        {"src missing", ora_of("<image w='1' h='1'><stack><layer src='b.png'/></stack></image>"), Fault::ora_format,
         "layer 1's src is not a file in it"},
        {"x a fraction", ora_of("<image w='1' h='1'><stack><layer src='a.png' x='1.5'/></stack></image>"), Fault::ora_format,
         "layer 1's x or y is not a whole number"},
        {"opacity 2", ora_of("<image w='1' h='1'><stack><layer src='a.png' opacity='2'/></stack></image>"), Fault::ora_format,
         "layer 1's opacity is not a number from 0 to 1"},
        {"groups 32 deep", ora_of(nested(32)), Fault::none, ""},
        {"groups 33 deep", ora_of(nested(33)), Fault::ora_limit, ""},
        {"4096 layers", ora_of(layers(4096)), Fault::none, ""},
        {"4097 layers", ora_of(layers(4097)), Fault::ora_limit, ""},
        {"stack.xml past 1 MiB", ora_of(layers(1) + std::string(1 << 20, ' ')), Fault::ora_limit, ""},
        {"a directory of 4097 entries", claiming_entries(4097), Fault::ora_limit, ""},
        {"a directory of 65535 entries", claiming_entries(65535), Fault::ora_limit, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Read read;
        read_bytes(c.bytes, read);
        EXPECT_EQ(read.fault, c.fault);
        if (c.fault == Fault::ora_format) {
            EXPECT_STREQ(read.ora.detail, c.detail);
        }
        // A refused file must leave no layers behind, even when the fault comes late, as at layer
        // 4097.
        if (c.fault != Fault::none) {
            EXPECT_EQ(read.ora.layer_count, 0);
        }
    }
}

TEST(OraReader, ALayerEntryIsCheckedWhenItIsOpened)
{
    std::string bytes = ora_of(layers(1), {{"a.png", "PNG?"}});
    Read read;
    read_bytes(bytes, read);
    ASSERT_EQ(read.fault, Fault::none);
    Fault fault = Fault::none;
    EXPECT_EQ(entry_text(read.ora, read.ora.layers[0].entry, &fault), "PNG?");
    // A stored entry whose local and central sizes claim 100 MiB, in a file of a few bytes.
    std::string claiming = bytes;
    // The central directory's record of a.png: its sizes at 20 and 24.
    const size_t central = claiming.rfind(std::string("PK\1\2", 4));
    // Compressed and unpacked size become 00 00 40 06, little-endian 0x06400000, which is
    // 104857600 bytes or 100 MiB. This is refused by ora_read itself, before an entry is opened.
    for (int at : {20, 24}) {
        claiming[central + at] = 0;
        claiming[central + at + 1] = 0;
        claiming[central + at + 2] = 0x40;
        claiming[central + at + 3] = 0x06;
    }
    Read claims;
    read_bytes(claiming, claims);
    EXPECT_EQ(claims.fault, Fault::archive_damaged);
    // A PNG that unpacks past 64 MiB (from 64 KiB): refused before it is unpacked.
    Read huge;
    read_bytes(ora_of(layers(1), {{"a.png", std::string((size_t(64) << 20) + 1, '\0'), true}}), huge);
    // Reading the archive succeeds although the entry is one byte too large; the limit applies
    // when it is opened.
    ASSERT_EQ(huge.fault, Fault::none);
    EXPECT_EQ(entry_text(huge.ora, huge.ora.layers[0].entry, &fault), "");
    EXPECT_EQ(fault, Fault::ora_limit);
    // Its data changed: the check value no longer matches.
    std::string damaged = bytes;
    // The sizes still agree, so ora_read accepts the file and only opening the entry finds the
    // mismatch.
    damaged[damaged.find("PNG?")] = 'Q';
    Read changed;
    read_bytes(damaged, changed);
    ASSERT_EQ(changed.fault, Fault::none);
    EXPECT_EQ(entry_text(changed.ora, changed.ora.layers[0].entry, &fault), "");
    EXPECT_EQ(fault, Fault::archive_damaged);
}

TEST(OraReader, NoPrefixOfAValidFileReads)
{
    const std::string file = written_file();
    // Starts at 0, the empty file, and stops one byte short of the whole. A ZIP's end record comes
    // last, so even the longest prefix cuts into it.
    for (size_t n = 0; n < file.size(); ++n) {
        Read read;
        read_bytes(file.substr(0, n), read);
        ASSERT_EQ(read.fault, Fault::archive_damaged) << "prefix of " << n << " bytes";
        ASSERT_EQ(read.ora.layer_count, 0);
    }
}

}  // namespace
