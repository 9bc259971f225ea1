/*
 * Checks the little-endian writers, the in-place normalising of BMP data and the conversion of
 * image files. Normalised means bottom-up rows, 2835 pixels per metre and, for 32-bit input, a
 * reduction to 24 bits. The BMP tests build their input in memory with makeBMP and read the result
 * back with u32 and pixelsOf. The file tests use a fixture that writes a small PNG into a
 * temporary folder, converts it there and decodes the output independently of the code under test.
 * Failure rows fix which status separates bad arguments from bad image data.
 */
#include "utilities.h"

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qz::controlkit {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Reads four bytes, lowest first. The top byte is cast before its shift because a value of 0x80 or
// more would not fit a signed int. Nothing checks the range, so the caller must make sure that at
// + 3 lies inside the data.
std::uint32_t u32(const Bytes &d, std::size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// A BMP with a 54-byte header, rows given in file order.
Bytes makeBMP(std::int32_t width, std::int32_t height, std::uint16_t bpp, std::int32_t ppm,
              const std::vector<Bytes> &rows, std::uint32_t paletteBytes = 0) {
    // The vector starts zeroed, so the compression field at 30 and the image size at 34 stay 0
    // unless a test sets them.
    Bytes d(54 + paletteBytes);
    d[0] = 'B', d[1] = 'M';
    WriteDword(std::span(d).subspan(10), static_cast<std::uint32_t>(54 + paletteBytes));
    WriteDword(std::span(d).subspan(14), 40);
    WriteDword(std::span(d).subspan(18), static_cast<std::uint32_t>(width));
    // A negative height wraps to its two's complement form, which is how a BMP marks rows stored
    // top first.
    WriteDword(std::span(d).subspan(22), static_cast<std::uint32_t>(height));
    WriteWord(std::span(d).subspan(26), 1);
    WriteWord(std::span(d).subspan(28), bpp);
    WriteDword(std::span(d).subspan(38), static_cast<std::uint32_t>(ppm));
    WriteDword(std::span(d).subspan(42), static_cast<std::uint32_t>(ppm));
    // Rows are appended exactly as given, so callers pad them to a multiple of four bytes
    // themselves.
    for (const Bytes &row : rows)
        d.insert(d.end(), row.begin(), row.end());
    // The file size goes in last, once the rows have been added.
    WriteDword(std::span(d).subspan(2), static_cast<std::uint32_t>(d.size()));
    return d;
}

// Starts at the offset stored in the header, not at 54, so that a palette is skipped.
Bytes pixelsOf(const Bytes &bmp) {
    return Bytes(bmp.begin() + u32(bmp, 10), bmp.end());
}

TEST(WriteBytes, LeastSignificantFirst) {
    Bytes b(6, 0xEE);
    WriteDword(b, 0x11223344);
    WriteWord(std::span(b).subspan(4), 0xA1B2);
    EXPECT_EQ(b, (Bytes{0x44, 0x33, 0x22, 0x11, 0xB2, 0xA1}));
}

TEST(VerticalReverse, NormalisedDataIsLeftAlone) {
    for (std::uint16_t bpp : {1, 4, 8, 24}) {
        // One pixel takes at most 3 bytes at these depths, so a 4-byte row is correctly padded for
        // all four. With a positive height and 2835 pixels per metre there is nothing to change.
        Bytes bmp = makeBMP(1, 2, bpp, 2835, {{1, 2, 3, 0}, {4, 5, 6, 0}});
        const Bytes before = bmp;
        EXPECT_EQ(VerticalReverse(&bmp), 0) << bpp;
        EXPECT_EQ(bmp, before) << bpp;
    }
}

TEST(VerticalReverse, TopDown32BitBecomesBottomUp24Bit) {
    // 2 x 2, top row first: each pixel B G R A.
    Bytes bmp = makeBMP(2, -2, 32, 3780, {{1, 2, 3, 9, 4, 5, 6, 9}, {7, 8, 9, 9, 10, 11, 12, 9}});
    // Later checks read fixed offsets, so a failure has to stop the test here.
    ASSERT_EQ(VerticalReverse(&bmp), 0);
    EXPECT_EQ(static_cast<std::int32_t>(u32(bmp, 22)), 2);
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(u32(bmp, 38), 2835u);
    EXPECT_EQ(u32(bmp, 42), 2835u);
    // The compression field must say uncompressed, since the pixels are now plain 24-bit.
    EXPECT_EQ(bmp[30] | bmp[31] << 8, 0);
    // Rows of 6 bytes padded to 8, bottom row first now.
    EXPECT_EQ(pixelsOf(bmp), (Bytes{7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}));
    EXPECT_EQ(u32(bmp, 2), bmp.size());
    // The image size went in as 0 and must now be filled: 2 rows of 8 bytes.
    EXPECT_EQ(u32(bmp, 34), 16u);
}

TEST(VerticalReverse, OtherCases) {
    // Top-down 8-bit with its palette: rows reversed, palette kept.
    Bytes eight = makeBMP(1, -2, 8, 2835, {{1, 0, 0, 0}, {2, 0, 0, 0}}, 8);
    // Marks the first palette byte. The palette covers bytes 54 to 61 and the pixels start at 62,
    // so reversing the rows must not move this byte.
    eight[54] = 0xAA;
    ASSERT_EQ(VerticalReverse(&eight), 0);
    EXPECT_EQ(eight[54], 0xAA);
    EXPECT_EQ(pixelsOf(eight), (Bytes{2, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(static_cast<std::int32_t>(u32(eight, 22)), 2);

    // Bottom-up 24-bit at another resolution: header fixed, picture not turned over.
    Bytes other = makeBMP(1, 2, 24, 3780, {{1, 2, 3, 0}, {4, 5, 6, 0}});
    ASSERT_EQ(VerticalReverse(&other), 0);
    EXPECT_EQ(static_cast<std::int32_t>(u32(other, 22)), 2);
    EXPECT_EQ(u32(other, 38), 2835u);
    EXPECT_EQ(pixelsOf(other), (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));

    struct Fail {
        const char *name;
        Bytes data;
        int status;
    };
    // A 4 x 8 picture at 32 bits needs 128 pixel bytes but gets 4, so sizes must be checked before
    // rows are read. Data too short for a header is an image error, while no data at all is a
    // parameter error.
    const Fail fails[] = {
        {"16 bits", makeBMP(1, -1, 16, 2835, {{1, 2, 0, 0}}), kImageErr},
        {"48 bits", makeBMP(1, -1, 48, 2835, {{1, 2, 3, 4, 5, 6, 0, 0}}), kImageErr},
        {"rows missing", makeBMP(4, -8, 32, 2835, {{1, 2, 3, 4}}), kImageErr},
        {"short header", Bytes(20, 0), kImageErr},
        {"empty", Bytes{}, kParamErr},
    };
    // Each row is copied because the function takes a mutable pointer and the table is const.
    for (Fail f : fails)
        EXPECT_EQ(VerticalReverse(&f.data), f.status) << f.name;
    EXPECT_EQ(VerticalReverse(nullptr), kParamErr);
}

// Gives each test a fresh folder holding in.png, whose RGBA pixels stay in pixels_ for comparison
// after a round trip. TearDown deletes the folder with everything the test wrote.
class ConvertImage : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number keeps test runs going on at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("qz-img-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // 3 x 2 RGBA picture written with libpng.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 3;
        image.height = 2;
        image.format = PNG_FORMAT_RGBA;
        // Every alpha is 255. A 24-bit BMP has no alpha, so only an opaque picture can come back
        // identical.
        pixels_ = {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,  255, 255,
                   10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255};
        ASSERT_TRUE(png_image_write_to_file(&image, (dir_ / "in.png").c_str(), 0, pixels_.data(), 0,
                                            nullptr));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A file that cannot be opened gives an empty result, which the size check in the test then
    // catches.
    static Bytes readAll(const fs::path &p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static Bytes decodePNG(const fs::path &p) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, p.c_str()))
            return {};
        // The output format must be set before PNG_IMAGE_SIZE, which derives the buffer size from
        // it: 3 x 2 pixels of 4 bytes give 24.
        image.format = PNG_FORMAT_RGBA;
        Bytes out(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        return out;
    }
    std::string at(const char *name) const { return (dir_ / name).string(); }

    fs::path dir_;
    Bytes pixels_;
};

TEST_F(ConvertImage, PNGToNormalisedBMPAndBack) {
    // The destination has no extension; with the last argument true, ".bmp" is added, so the next
    // line opens out.bmp.
    ASSERT_EQ(ConvertImgType(at("in.png").c_str(), at("out").c_str(), kImageBMP, true), 0);
    const Bytes bmp = readAll(dir_ / "out.bmp");
    // u32 and pixelsOf do no range checks, so a missing or short file must stop the test first.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(static_cast<std::int32_t>(u32(bmp, 22)), 2); // bottom-up
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(u32(bmp, 38), 2835u);
    // Bottom row first, B G R, rows of 9 bytes padded to 12.
    EXPECT_EQ(pixelsOf(bmp), (Bytes{30, 20, 10,  60, 50,  40, 90,  80, 70, 0, 0, 0,
                                    0,  0,  255, 0,  255, 0,  255, 0,  0,  0, 0, 0}));

    ASSERT_EQ(ConvertImgType(at("out.bmp").c_str(), at("back.PNG").c_str(), kImagePNG, true), 0);
    EXPECT_EQ(decodePNG(dir_ / "back.PNG"), pixels_); // extension matched, ignoring case
}

TEST_F(ConvertImage, ExtensionsAndFailures) {
    // ".img" does not match the type, so ".png" is added after it instead of replacing it. With
    // false, the name is used unchanged.
    ASSERT_EQ(ConvertImgType(at("in.png").c_str(), at("copy.img").c_str(), kImagePNG, true), 0);
    EXPECT_TRUE(fs::exists(dir_ / "copy.img.png"));
    ASSERT_EQ(ConvertImgType(at("in.png").c_str(), at("copy.img").c_str(), kImagePNG, false), 0);
    EXPECT_TRUE(fs::exists(dir_ / "copy.img"));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // conversion reads it.
    std::ofstream(dir_ / "text.png") << "not a picture";

    struct Case {
        const char *name;
        const char *source;
        const char *destination;
        int type;
        int status;
    };
    // The table keeps only c_str() pointers, so these strings must be named and outlive it.
    const std::string in = at("in.png"), out = at("x"), text = at("text.png"),
                      absent = at("absent.png"), noFolder = at("no/such/folder/x");
    const Case cases[] = {
        {"no source", nullptr, out.c_str(), kImagePNG, kParamErr},
        {"no destination", in.c_str(), nullptr, kImagePNG, kParamErr},
        {"type above 5", in.c_str(), out.c_str(), 6, kParamErr},
        {"negative type", in.c_str(), out.c_str(), -1, kParamErr},
        {"unreadable source", absent.c_str(), out.c_str(), kImagePNG, kImageErr},
        {"not an image", text.c_str(), out.c_str(), kImagePNG, kImageErr},
        {"no encoder here", in.c_str(), out.c_str(), kImageJPEG, kImageErr},
        {"unwritable destination", in.c_str(), noFolder.c_str(), kImagePNG, kImageErr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConvertImgType(c.source, c.destination, c.type, false), c.status) << c.name;
    // The rows aimed at "x" all fail, and none may leave a partial output under that name.
    EXPECT_FALSE(fs::exists(dir_ / "x"));
    // No temporary files are left behind.
    for (const auto &entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().rfind(".qzimg", 0), std::string::npos);
}

} // namespace
} // namespace qz::controlkit
