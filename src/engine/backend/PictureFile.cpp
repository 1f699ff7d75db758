// Header parsing for the two formats the game reads (PNG for its resources, JPEG for the shared
// picture), and the checked load through SDL2_image from memory.
#include "engine/backend/PictureFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/runtime/FileUtils.h"

namespace kovrat {

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
int bigEndian16(const uint8_t* p) {
    return (p[0] << 8) | p[1];
}

bool pngSize(const uint8_t* data, size_t size, int& width, int& height) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature, then the first chunk, which must be IHDR: length 13, width, height.
    if (size < 24 || std::memcmp(data, signature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4)) {
        return false;
    }
    const uint32_t w = bigEndian32(data + 16), h = bigEndian32(data + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Every chunk lies inside the data, up to and with IEND. The decoder does not notice reads past
// the end: cut after an ancillary chunk, a PNG has it read the same chunk again for ever.
bool pngChunksWhole(const uint8_t* data, size_t size) {
    size_t pos = 8;
    while (pos + 12 <= size) {
        const uint32_t length = bigEndian32(data + pos);
        if (length > 0x7fffffffu || length > size - pos - 12) return false;
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
        pos += 12 + length;
    }
    return false;
}

bool jpegSize(const uint8_t* data, size_t size, int& width, int& height) {
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8) return false;
    size_t pos = 2;
    // Segments up to the first start-of-frame, which carries the size.
    while (pos + 4 <= size) {
        if (data[pos] != 0xff) return false;
        const uint8_t marker = data[pos + 1];
        if (marker == 0xff) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
            pos += 2;  // no length field
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) return false;  // end or scan before any frame
        const size_t length = static_cast<size_t>(bigEndian16(data + pos + 2));
        if (length < 2) return false;
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (length < 7 || pos + 9 > size) return false;
            height = bigEndian16(data + pos + 5);
            width = bigEndian16(data + pos + 7);
            return width > 0 && height > 0;
        }
        pos += 2 + length;
    }
    return false;
}

}  // namespace

bool PictureFile::readSize(const uint8_t* data, size_t size, int& width, int& height) {
    if (!data) return false;
    return pngSize(data, size, width, height) || jpegSize(data, size, width, height);
}

SDL_Surface* PictureFile::load(const std::string& fullPath) {
    if (fullPath.empty()) return nullptr;
    std::string bytes;
    const int error = FileUtils::readWholeFile(fullPath, bytes, FileUtils::kMaxResourceSize);
    if (error == FileUtils::kNotRegularFile) {
        klog("Texture: %s is not a regular file", fullPath.c_str());
        return nullptr;
    }
    if (error != 0) return nullptr;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int width = 0, height = 0;
    if (!readSize(data, bytes.size(), width, height)) return nullptr;
    if (width > kMaxSide || height > kMaxSide) {
        klog("Texture: %s is %d x %d pixels, more than the largest of %d x %d", fullPath.c_str(),
             width, height, kMaxSide, kMaxSide);
        return nullptr;
    }
    if (static_cast<long long>(width) * height > kMaxPixels) {
        klog("Texture: %s is %d x %d pixels, more than the %lld a picture may have",
             fullPath.c_str(), width, height, kMaxPixels);
        return nullptr;
    }
    return decode(data, bytes.size());
}

SDL_Surface* PictureFile::decode(const uint8_t* data, size_t size) {
    int width = 0, height = 0;
    if (!readSize(data, size, width, height)) return nullptr;
    if (width > kMaxSide || height > kMaxSide ||
        static_cast<long long>(width) * height > kMaxPixels) {
        return nullptr;
    }
    // Decoded as the format whose header was measured: guessing the format anew would let a
    // file that starts as a JPEG but fails the decoder's own test be read as another format
    // (an SVG, say) of any size.
    const bool png = data[0] == 0x89;
    if (png && !pngChunksWhole(data, size)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return nullptr;
    SDL_Surface* surface = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    return surface;
}

}  // namespace kovrat
