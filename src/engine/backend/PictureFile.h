// Pictures read from disk with their size checked before decoding: a header that claims a huge
// picture would otherwise make the decoder ask for gigabytes before the first frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SDL_Surface;

namespace kovrat {

class PictureFile {
public:
    // The largest side the engine draws; larger pictures are refused as unreadable.
    static constexpr int kMaxSide = 8192;
    // The most pixels a picture may have: four times the largest the game has (the background,
    // 720 x 1280, and the large digits' page, 1024 x 1024), room for pages twice as sharp. A
    // header may claim any size, and the decoder asks for the memory before it reads the data.
    static constexpr long long kMaxPixels = 4LL * 1024 * 1024;

    // Width and height from a PNG or JPEG header; false for any other or a damaged header.
    static bool readSize(const uint8_t* data, size_t size, int& width, int& height);
    // A PNG or JPEG in memory decoded as the format its header shows, or null (also for more
    // than kMaxSide on a side or kMaxPixels in all).
    static SDL_Surface* decode(const uint8_t* data, size_t size);
    // The picture at a full path, decoded, or null (with one log line saying why, when the
    // reason is its size or that it is no regular file; the caller logs the rest).
    static SDL_Surface* load(const std::string& fullPath);
};

}  // namespace kovrat
