// Pictures are measured from their header before decoding: too large ones and files that are
// no regular files are refused like unreadable pictures, and cost nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "BackendTestUtil.h"
#include "engine/backend/PictureFile.h"
#include "engine/backend/Renderer.h"
#include "engine/backend/Texture.h"
#include "engine/backend/TextureCache.h"

using kovrat::PictureFile;
using kovrat::Texture;

namespace {

void putBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// The signature and an IHDR chunk claiming the size; no picture data.
std::string pngHeader(uint32_t width, uint32_t height) {
    std::string chunk = "IHDR";
    putBigEndian(chunk, width);
    putBigEndian(chunk, height);
    chunk += std::string("\x08\x06\x00\x00\x00", 5);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    putBigEndian(out, 13);
    out += chunk;
    putBigEndian(out, 0);  // the checksum, which only the decoder reads
    return out;
}

uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A chunk with its true checksum, so that the decoder reads on past it.
std::string pngChunk(const std::string& type, const std::string& body) {
    std::string out;
    putBigEndian(out, static_cast<uint32_t>(body.size()));
    out += type + body;
    putBigEndian(out, crc32(type + body));
    return out;
}

// A start of image, an application segment, then a baseline frame header of the size.
std::string jpegHeader(int width, int height, uint8_t frame = 0xc0) {
    std::string out("\xff\xd8\xff\xe0\x00\x04\x00\x00", 8);
    out += std::string("\xff", 1) + static_cast<char>(frame);
    out += std::string("\x00\x0b\x08", 3);
    out.push_back(static_cast<char>(height >> 8));
    out.push_back(static_cast<char>(height & 0xff));
    out.push_back(static_cast<char>(width >> 8));
    out.push_back(static_cast<char>(width & 0xff));
    out += std::string("\x01\x01\x11\x00", 4);
    return out;
}

TEST(PictureFile, TheSizeIsReadFromPngAndJpegHeaders) {
    const struct {
        const char* what;
        std::string bytes;
        bool read;
        int width, height;
    } cases[] = {
        {"png", pngHeader(720, 1280), true, 720, 1280},
        {"png claiming 60000 x 60000", pngHeader(60000, 60000), true, 60000, 60000},
        {"png of width 0", pngHeader(0, 5), false, 0, 0},
        {"png beyond int", pngHeader(0x80000000u, 5), false, 0, 0},
        {"png cut in its header", pngHeader(7, 5).substr(0, 20), false, 0, 0},
        {"png whose first chunk is not IHDR",
         [] {
             std::string s = pngHeader(7, 5);
             s[12] = 'X';
             return s;
         }(),
         false, 0, 0},
        {"baseline jpeg", jpegHeader(640, 480), true, 640, 480},
        {"progressive jpeg", jpegHeader(65535, 3, 0xc2), true, 65535, 3},
        {"jpeg with a huffman table first",
         [] {
             std::string s = jpegHeader(9, 8);
             s.insert(8, std::string("\xff\xc4\x00\x03\x00", 5));
             return s;
         }(),
         true, 9, 8},
        {"jpeg of height 0", jpegHeader(9, 0), false, 0, 0},
        {"jpeg cut in its frame", jpegHeader(9, 8).substr(0, 14), false, 0, 0},
        {"jpeg with a scan before any frame", std::string("\xff\xd8\xff\xda\x00\x02", 6), false, 0,
         0},
        {"gif", "GIF89a\x10\x00\x10\x00", false, 0, 0},
        {"nothing", "", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int width = -1, height = -1;
        const bool read = PictureFile::readSize(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                c.bytes.size(), width, height);
        EXPECT_EQ(read, c.read);
        if (read) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        }
    }
}

class PictureLoad : public ::testing::Test {
protected:
    // Names are full paths here, whatever resolver an engine set up before.
    void SetUp() override { kovrat::TextureCache::getInstance().setResolver(nullptr); }
    void TearDown() override { kovrat::TextureCache::getInstance().removeAll(); }
    kovrat_test::ScratchDir dir;
};

TEST_F(PictureLoad, APictureUpToTheLargestSideLoads) {
    const std::string path = backend_test::writePng(
        backend_test::makeSolid(PictureFile::kMaxSide, 1, kovrat::Color4B{0, 0, 255, 255}),
        dir / "wide.png");
    ASSERT_FALSE(path.empty());
    Texture* t = Texture::createFromFile(path);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), PictureFile::kMaxSide);
    t->release();
}

TEST_F(PictureLoad, APictureOfTheMostPixelsLoads) {
    const std::string path = backend_test::writePng(
        backend_test::makeSolid(2048, 2048, kovrat::Color4B{0, 0, 255, 255}), dir / "most.png");
    ASSERT_FALSE(path.empty());
    static_assert(2048LL * 2048 == PictureFile::kMaxPixels, "the largest picture that loads");
    Texture* t = Texture::createFromFile(path);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsHigh(), 2048);
    t->release();
}

TEST_F(PictureLoad, APictureIsDecodedOnlyAsTheFormatItsHeaderWasMeasuredFor) {
    // A JPEG frame header of 257 x 257 that the decoder does not take for a JPEG, then an SVG
    // (the decoder finds "<svg" in text without a zero byte before it): guessed anew, the format
    // would be SVG, of whatever size the SVG claims, past the size check.
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"30\">"
        "<rect width=\"20\" height=\"30\" fill=\"red\"/></svg>";
    const std::string jpegStart("\xff\xd8\xff\xc0\x01\x01\x08\x01\x01\x01\x01", 11);
    int width = 0, height = 0;
    const std::string odd = jpegStart + svg;
    ASSERT_TRUE(PictureFile::readSize(reinterpret_cast<const uint8_t*>(odd.data()), odd.size(),
                                      width, height));
    EXPECT_EQ(width, 257);
    std::ofstream(dir / "odd.jpg", std::ios::binary) << odd;
    std::ofstream(dir / "plain.svg", std::ios::binary) << svg;
    for (const char* name : {"odd.jpg", "plain.svg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Texture::createFromFile(dir / name), nullptr);
    }
}

TEST_F(PictureLoad, APngWhoseChunksRunPastItsEndIsRefusedWithoutDecoding) {
    // The decoder does not see the end of the data: cut after an ancillary chunk, a PNG had it
    // read that chunk again for ever.
    const std::string start = std::string("\x89PNG\r\n\x1a\n", 8) +
                              pngChunk("IHDR", std::string("\0\0\0\3\0\0\0\2\x08\x06\0\0\0", 13));
    const std::string text = pngChunk("tEXt", std::string("a\0b", 3));
    std::string huge = pngChunk("tEXt", "x");
    huge[0] = '\x7f';  // claims 2 GB
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut after a text chunk", start + text},
        {"cut inside a text chunk", start + text.substr(0, text.size() - 2)},
        {"a chunk claiming more than the file", start + huge + pngChunk("IEND", "")},
        {"IEND only inside another chunk's data", start + pngChunk("tEXt", "IEND")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "cut.png", std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(Texture::createFromFile(dir / "cut.png"), nullptr);
    }
}

TEST_F(PictureLoad, TooLargePicturesAndOtherThanRegularFilesAreRefusedWithAReason) {
    std::ofstream(dir / "giant.png", std::ios::binary) << pngHeader(60000, 60000);
    std::ofstream(dir / "tall.png", std::ios::binary) << pngHeader(1, PictureFile::kMaxSide + 1);
    std::ofstream(dir / "giant.jpg", std::ios::binary) << jpegHeader(9000, 9000);
    // Within the largest side, but a picture of gigabytes' worth (this one cut short after its
    // header: 74 bytes that claimed 256 MB of the decoder).
    std::ofstream(dir / "square.png", std::ios::binary) << pngHeader(8192, 8192);
    std::ofstream(dir / "square.jpg", std::ios::binary) << jpegHeader(4096, 1025);
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    std::filesystem::create_directories(dir / "folder.png");
    const struct {
        std::string name, reason;
    } cases[] = {
        {"giant.png", "is 60000 x 60000 pixels, more than the largest of 8192 x 8192"},
        {"tall.png", "is 1 x 8193 pixels, more than the largest of 8192 x 8192"},
        {"giant.jpg", "is 9000 x 9000 pixels, more than the largest of 8192 x 8192"},
        {"square.png", "is 8192 x 8192 pixels, more than the 4194304 a picture may have"},
        {"square.jpg", "is 4096 x 1025 pixels, more than the 4194304 a picture may have"},
        {"fifo.png", "is not a regular file"},
        {"folder.png", "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        kovrat_test::LogCapture log;
        EXPECT_EQ(Texture::createFromFile(path), nullptr);
        EXPECT_EQ(log.lines(), std::vector<std::string>({"Texture: " + path + " " + c.reason,
                                                         "Texture: cannot load " + path}));
        // Decoded ahead of time on another thread, the same.
        log.clear();
        kovrat::TextureCache::getInstance().preload({path});
        EXPECT_EQ(kovrat::TextureCache::getInstance().addImage(path), nullptr);
        EXPECT_EQ(log.count(c.reason), 1);
    }
}

}  // namespace
