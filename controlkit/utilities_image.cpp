// Image conversion on libpng and a BMP codec of our own; BMP normalisation.
#include "utilities.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qz::controlkit {

namespace {

// A 14-byte file header followed by the 40-byte info header.
constexpr std::size_t kBMPHeaderSize = 54;
// 72 dots per inch divided by 0.0254 metres per inch is 2834.6, rounded up.
constexpr std::int32_t kPixelsPerMetre72dpi = 2835;
// ConvertImgType indexes this list with its type argument, so the order must follow the values of
// the image type constants.
constexpr std::array<std::string_view, 6> kExtensions = {"tiff", "bmp", "gif", "jpg", "png", "jp2"};

struct Raster {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Four bytes per pixel in the order red, green, blue, alpha, with no padding between rows;
    // both decoders and both encoders rely on this layout.
    std::vector<std::uint8_t> rgba; // top row first
};

// Reads little-endian without a bounds check, so callers test the size first. Each byte is widened
// before the shift, which keeps a high top byte out of signed arithmetic.
std::uint32_t readU32(const std::vector<std::uint8_t> &d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
           static_cast<std::uint32_t>(d[at + 2]) << 16 |
           static_cast<std::uint32_t>(d[at + 3]) << 24;
}
std::int32_t readS32(const std::vector<std::uint8_t> &d, std::size_t at) {
    return static_cast<std::int32_t>(readU32(d, at));
}
std::uint16_t readU16(const std::vector<std::uint8_t> &d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
}

// BMP rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, which round
// up to 16 bytes.
std::size_t rowBytes(std::uint64_t width, unsigned bitsPerPixel) {
    return static_cast<std::size_t>((width * bitsPerPixel + 31) / 32 * 4);
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes through a temporary file in the destination's folder and renames it into place.
bool writeAtomically(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes) {
    // The temporary file must share the destination's folder, since a rename is atomic only within
    // one file system. A bare file name has no parent path and means the current folder.
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    std::string temp = (folder / ".qzimg.XXXXXX").string();
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file readable by its owner alone, so the mode is widened before the file
    // gets its final name.
    bool ok = fchmod(fd, 0644) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        // A write may take only part of the data, so the loop goes on from where it stopped. An
        // interrupted call is repeated; any other error, or a write of zero bytes, ends the loop
        // as a failure.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // The calls stand before "&& ok" so that they run even after a failed write, and the
    // descriptor is closed either way. Syncing before the rename keeps the final name from
    // pointing at data not yet on disk.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // The rename replaces an existing destination in one step. If anything failed, the old file
    // stays as it was and the temporary one is removed.
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

std::optional<Raster> decodePNG(const std::vector<std::uint8_t> &bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    // Must be set before PNG_IMAGE_SIZE, which derives the buffer size from it, and before the
    // final read, which converts any PNG colour type to this one.
    image.format = PNG_FORMAT_RGBA;
    Raster raster{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    // A row stride of 0 asks libpng for tightly packed rows, top row first, as Raster expects.
    if (!png_image_finish_read(&image, nullptr, raster.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return raster;
}

// Uncompressed BMP of 8 (palette), 24 or 32 bits, either row order.
std::optional<Raster> decodeBMP(const std::vector<std::uint8_t> &d) {
    // The size test comes first because the header reads below use fixed offsets up to byte 33.
    if (d.size() < kBMPHeaderSize || d[0] != 'B' || d[1] != 'M')
        return std::nullopt;
    const std::uint32_t offset = readU32(d, 10);
    const std::uint32_t infoSize = readU32(d, 14);
    const std::int32_t width = readS32(d, 18);
    const std::int32_t height = readS32(d, 22);
    const unsigned bpp = readU16(d, 28);
    const std::uint32_t compression = readU32(d, 30);
    // INT32_MIN is ruled out before std::abs, which cannot represent its positive value. The limit
    // of 65536 per side bounds the size of the raster. Compression 3, the bit-field layout, is
    // taken only with 32 bits.
    if (infoSize < 40 || width <= 0 || height == 0 || height == INT32_MIN || width > 1 << 16 ||
        std::abs(height) > 1 << 16 || (bpp != 8 && bpp != 24 && bpp != 32) ||
        !(compression == 0 || (compression == 3 && bpp == 32)))
        return std::nullopt;
    const auto rows = static_cast<std::uint32_t>(std::abs(height));
    const std::size_t stride = rowBytes(static_cast<std::uint64_t>(width), bpp);
    // Dividing the bytes left by the stride avoids a product that could overflow. The stride is at
    // least four, as the width is positive by now.
    if (offset > d.size() || (d.size() - offset) / stride < rows)
        return std::nullopt;
    // The palette follows the info header, whose stated size may exceed 40 bytes.
    const std::size_t palette = 14 + infoSize;
    Raster raster{static_cast<std::uint32_t>(width), rows,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(width) * rows * 4)};
    for (std::uint32_t y = 0; y < rows; ++y) {
        // A positive height means the bottom row is stored first: with 3 rows, output row 0 reads
        // source row 2. A negative height is already in Raster order.
        const std::uint32_t sourceRow = height > 0 ? rows - 1 - y : y;
        const std::uint8_t *src = d.data() + offset + sourceRow * stride;
        std::uint8_t *dst = raster.rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (std::int32_t x = 0; x < width; ++x, dst += 4) {
            if (bpp == 8) {
                const std::size_t entry = palette + static_cast<std::size_t>(src[x]) * 4;
                // The three colour bytes of the entry must lie before the pixel data. This rejects
                // an index beyond the palette, and since the offset is within the file it also
                // keeps the reads in bounds.
                if (entry + 3 > offset)
                    return std::nullopt;
                dst[0] = d[entry + 2], dst[1] = d[entry + 1], dst[2] = d[entry], dst[3] = 255;
            } else {
                const std::uint8_t *px = src + static_cast<std::size_t>(x) * (bpp / 8);
                // BMP stores blue, green, red. The fourth byte counts as alpha only with
                // compression 3; in a plain 32-bit file it is ignored and the pixel becomes
                // opaque.
                dst[0] = px[2], dst[1] = px[1], dst[2] = px[0];
                dst[3] = bpp == 32 && compression == 3 ? px[3] : 255;
            }
        }
    }
    return raster;
}

std::optional<std::vector<std::uint8_t>> encodePNG(const Raster &raster) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = raster.width;
    image.height = raster.height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call only determines the encoded size, the second fills a buffer of that size. The
    // second also updates the size to the bytes really written, hence the final resize.
    if (!png_image_write_get_memory_size(image, size, 0, raster.rgba.data(), 0, nullptr))
        return std::nullopt;
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, raster.rgba.data(), 0, nullptr))
        return std::nullopt;
    out.resize(size);
    return out;
}

// 32-bit top-down BMP, as the image encoder hands it over before normalisation.
std::vector<std::uint8_t> encodeBMP(const Raster &raster) {
    const std::size_t pixels = static_cast<std::size_t>(raster.width) * raster.height * 4;
    // The vector starts zeroed, so fields not set below, such as compression and resolution, are
    // 0. The zero resolution is one reason VerticalReverse does not take this image as already
    // normalised.
    std::vector<std::uint8_t> out(kBMPHeaderSize + pixels);
    out[0] = 'B', out[1] = 'M';
    WriteDword(std::span(out).subspan(2), static_cast<std::uint32_t>(out.size()));
    WriteDword(std::span(out).subspan(10), kBMPHeaderSize);
    WriteDword(std::span(out).subspan(14), 40);
    WriteDword(std::span(out).subspan(18), raster.width);
    // The negative height marks the rows as top-down, so they can be copied in Raster order. At 32
    // bits a row is always a multiple of four bytes and needs no padding.
    WriteDword(std::span(out).subspan(22),
               static_cast<std::uint32_t>(-static_cast<std::int64_t>(raster.height)));
    WriteWord(std::span(out).subspan(26), 1);
    WriteWord(std::span(out).subspan(28), 32);
    WriteDword(std::span(out).subspan(34), static_cast<std::uint32_t>(pixels));
    for (std::size_t i = 0; i < pixels; i += 4) {
        out[kBMPHeaderSize + i] = raster.rgba[i + 2];
        out[kBMPHeaderSize + i + 1] = raster.rgba[i + 1];
        out[kBMPHeaderSize + i + 2] = raster.rgba[i];
        out[kBMPHeaderSize + i + 3] = raster.rgba[i + 3];
    }
    return out;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// Little-endian whatever the host. A shorter buffer gets only the bytes that fit, without an
// error.
void WriteDword(std::span<std::uint8_t> buffer, std::uint32_t number) {
    for (std::size_t i = 0; i < 4 && i < buffer.size(); ++i)
        buffer[i] = static_cast<std::uint8_t>(number >> (8 * i));
}

void WriteWord(std::span<std::uint8_t> buffer, std::uint16_t number) {
    for (std::size_t i = 0; i < 2 && i < buffer.size(); ++i)
        buffer[i] = static_cast<std::uint8_t>(number >> (8 * i));
}

// Normalises a BMP in place to bottom-up rows, 72 dpi and no 32-bit pixels. The result is built in
// a separate vector and moved in at the end, so on every error return the caller's data is
// unchanged.
int VerticalReverse(std::vector<std::uint8_t> *bmp) {
    if (bmp == nullptr || bmp->empty())
        return kParamErr;
    std::vector<std::uint8_t> &d = *bmp;
    if (d.size() < kBMPHeaderSize)
        return kImageErr;
    const std::int32_t width = readS32(d, 18);
    const std::int32_t height = readS32(d, 22);
    const unsigned bpp = readU16(d, 28);
    const std::int32_t xppm = readS32(d, 38);
    const std::int32_t yppm = readS32(d, 42);
    const bool usualDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24;
    // Already in the wanted form, so the bytes stay exactly as they are.
    if (height > 0 && xppm == kPixelsPerMetre72dpi && yppm == kPixelsPerMetre72dpi && usualDepth)
        return kNoErr;
    // Past this point the depth is 1, 4, 8, 24 or 32; others, such as 16, are refused.
    if (bpp > 32 || (!usualDepth && bpp != 32))
        return kImageErr;

    const std::uint32_t offset = readU32(d, 10);
    if (width <= 0 || height == 0 || height == INT32_MIN || offset < kBMPHeaderSize ||
        offset > d.size())
        return kImageErr;
    const auto rows = static_cast<std::size_t>(std::abs(height));
    const std::size_t sourceStride = rowBytes(static_cast<std::uint64_t>(width), bpp);
    // Only 32-bit images change depth, losing their fourth byte. For the rest source and target
    // strides are equal, which lets whole rows be copied below.
    const unsigned targetBpp = bpp == 32 ? 24 : bpp;
    const std::size_t targetStride = rowBytes(static_cast<std::uint64_t>(width), targetBpp);
    if ((d.size() - offset) / sourceStride < rows)
        return kImageErr;

    // Headers and palette are taken over up to the pixel offset, then the changed fields are
    // patched. The pixel area starts zeroed, so row padding in a reduced image is 0.
    std::vector<std::uint8_t> out(d.begin(), d.begin() + offset);
    out.resize(offset + targetStride * rows, 0);
    // Rows end up bottom-up either way: a top-down source is reversed; a bottom-up one keeps
    // its order and its positive height, so the picture never turns over.
    WriteDword(std::span(out).subspan(22), static_cast<std::uint32_t>(rows));
    WriteDword(std::span(out).subspan(38), kPixelsPerMetre72dpi);
    WriteDword(std::span(out).subspan(42), kPixelsPerMetre72dpi);
    WriteWord(std::span(out).subspan(28), static_cast<std::uint16_t>(targetBpp));
    // Clears the low half of the compression field, so a 3 from a 32-bit source does not remain on
    // 24-bit pixels.
    WriteWord(std::span(out).subspan(30), 0);
    WriteDword(std::span(out).subspan(34), static_cast<std::uint32_t>(targetStride * rows));
    WriteDword(std::span(out).subspan(2), static_cast<std::uint32_t>(out.size()));
    for (std::size_t y = 0; y < rows; ++y) {
        const std::size_t sourceRow = height < 0 ? rows - 1 - y : y;
        const std::uint8_t *src = d.data() + offset + sourceRow * sourceStride;
        std::uint8_t *dst = out.data() + offset + y * targetStride;
        // Both layouts begin with blue, green, red, so the first three bytes of each pixel are
        // copied and the fourth is skipped.
        if (bpp == 32) {
            for (std::int32_t x = 0; x < width; ++x)
                std::memcpy(dst + static_cast<std::size_t>(x) * 3,
                            src + static_cast<std::size_t>(x) * 4, 3);
        } else {
            std::memcpy(dst, src, sourceStride);
        }
    }
    d = std::move(out);
    return kNoErr;
}

// Reads the source, decodes it to a Raster, encodes that and writes the result. Bad arguments give
// kParamErr, and failures to read, decode, encode or write give kImageErr. The range test on the
// type also keeps the index into kExtensions valid.
int ConvertImgType(const char *source, const char *destination, int type, bool addExtension) {
    if (source == nullptr || destination == nullptr || *source == '\0' || *destination == '\0' ||
        type < 0 || type > kImageJPEG2000)
        return kParamErr;
    const auto bytes = readFile(source);
    if (!bytes)
        return kImageErr;
    // The format is found from the content, not from the source's name: PNG is tried first, then
    // BMP.
    std::optional<Raster> raster = decodePNG(*bytes);
    if (!raster)
        raster = decodeBMP(*bytes);
    if (!raster || raster->width == 0 || raster->height == 0)
        return kImageErr;

    std::vector<std::uint8_t> encoded;
    if (type == kImagePNG) {
        auto png = encodePNG(*raster);
        if (!png)
            return kImageErr;
        encoded = std::move(*png);
    } else if (type == kImageBMP) {
        encoded = encodeBMP(*raster);
        // Turns the 32-bit top-down output into 24 bits, bottom-up. A 4 by 2 image shrinks from 86
        // to 78 bytes: 54 of header plus two rows of 12.
        if (VerticalReverse(&encoded) != kNoErr)
            return kImageErr;
    } else {
        return kImageErr; // no encoder for this format here
    }

    std::filesystem::path target(destination);
    const std::string_view wanted = kExtensions[static_cast<std::size_t>(type)];
    std::string extension = target.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    // The extension is appended, not replaced: for PNG, "a.bmp" becomes "a.bmp.png", while "a.PNG"
    // is kept because case is ignored.
    if (addExtension && lowered(extension) != wanted)
        target += "." + std::string(wanted);
    return writeAtomically(target, encoded) ? kNoErr : kImageErr;
}

} // namespace qz::controlkit
