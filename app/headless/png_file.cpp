#include "png_file.h"

#include <zlib.h>

#include <cstring>

namespace {
void PutBig32(std::string& out, uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    out.append(b, 4);
}

void PutChunk(std::string& out, const char (&kind)[5], const std::string& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.append(kind, 4);
    out += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
    PutBig32(out, static_cast<uint32_t>(crc32(0L, bytes, static_cast<uInt>(out.size() - start))));
}
}  // namespace

std::string EncodePng(const std::vector<uint8_t>& rgb, int width, int height) {
    // Filter 1 ("Sub") on every row: each byte minus the one a pixel to its left.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    std::vector<uint8_t> filtered((stride + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = rgb.data() + static_cast<std::size_t>(y) * stride;
        uint8_t* to = filtered.data() + static_cast<std::size_t>(y) * (stride + 1);
        to[0] = 1;
        for (std::size_t i = 0; i < stride; ++i) to[1 + i] = static_cast<uint8_t>(from[i] - (i >= 3 ? from[i - 3] : 0));
    }
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, filtered.data(), static_cast<uLong>(filtered.size()),
              Z_BEST_SPEED);
    deflated.resize(size);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBig32(header, static_cast<uint32_t>(width));
    PutBig32(header, static_cast<uint32_t>(height));
    header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filters by row, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", deflated);
    PutChunk(png, "IEND", {});
    return png;
}
