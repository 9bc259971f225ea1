// The image readers of the utilities: the BMP normaliser (our own reader) and the PNG/BMP
// conversion through files. The first byte picks the path.
#include "fuzz_support.h"
#include "utilities.h"

#include <cstdint>
#include <vector>

using namespace qz::controlkit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: {
        std::vector<std::uint8_t> bmp(data + 1, data + size);
        (void)VerticalReverse(&bmp);
        break;
    }
    default: {
        const auto source = qzfuzz::WriteFile("in.img", bytes);
        const auto destination = qzfuzz::Scratch() / "out.img";
        (void)ConvertImgType(source.c_str(), destination.c_str(),
                             data[0] % 3 == 1 ? kImageBMP : kImagePNG, false);
        break;
    }
    }
    return 0;
}
