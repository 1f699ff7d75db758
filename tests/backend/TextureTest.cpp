// Loading pictures, the shared cache and textures outliving the renderer that drew them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "BackendTestUtil.h"
#include "engine/backend/Renderer.h"
#include "engine/backend/Texture.h"
#include "engine/backend/TextureCache.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/base/AffineTransform.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Sprite.h"

using kovrat::Color4B;
using kovrat::Texture;
using kovrat::TextureCache;

namespace {

const Color4B kRed{255, 0, 0, 255};

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        live = kovrat::Ref::liveCount();
        png = backend_test::writePng(backend_test::makeSolid(6, 4, kRed), dir / "red.png");
        ASSERT_FALSE(png.empty());
        // A JPEG of the same picture, written by the renderer's own saver.
        std::vector<uint8_t> rgba(6 * 4 * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 3] = 255;
        jpg = dir / "red.jpg";
        ASSERT_TRUE(kovrat::saveImageJPEG(jpg, rgba, 6, 4));
        std::ofstream(dir / "broken.png") << "not a picture at all";
    }
    void TearDown() override {
        TextureCache::getInstance().setPixelsPerUnit(1.0f);
        TextureCache::getInstance().removeAll();
        TextureCache::getInstance().setResolver(nullptr);
        EXPECT_EQ(kovrat::Ref::liveCount(), live);
    }

    kovrat_test::ScratchDir dir;
    std::string png, jpg;
    long live = 0;
};

TEST_F(TextureTest, LoadsPngAndJpegAsRgba32) {
    for (const std::string& path : {png, jpg}) {
        Texture* t = Texture::createFromFile(path);
        ASSERT_NE(t, nullptr) << path;
        EXPECT_EQ(t->getPixelsWide(), 6);
        EXPECT_EQ(t->getPixelsHigh(), 4);
        EXPECT_EQ(t->getName(), path);
        EXPECT_FALSE(t->isTarget());
        ASSERT_NE(t->surface(), nullptr);
        EXPECT_EQ(t->surface()->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
        const auto* p = static_cast<const uint8_t*>(t->surface()->pixels);
        EXPECT_GT(p[0], 240);
        EXPECT_LT(p[1], 16);
        t->release();
    }
}

TEST_F(TextureTest, UnreadablePicturesGiveNullAndOneLineNamingTheFile) {
    for (const std::string& path : {dir / "missing.png", dir / "broken.png", std::string()}) {
        kovrat_test::LogCapture log;
        EXPECT_EQ(Texture::createFromFile(path), nullptr);
        ASSERT_EQ(log.lines().size(), 1u) << path;
        EXPECT_EQ(log.lines()[0], "Texture: cannot load " + path);
    }
}

TEST_F(TextureTest, CacheSharesOnePictureAndLogsAMissingNameOnce) {
    TextureCache& cache = TextureCache::getInstance();
    kovrat_test::LogCapture log;
    Texture* first = cache.addImage(png);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.addImage(png), first);
    EXPECT_EQ(first->getReferenceCount(), 1u);

    const std::string missing = dir / "missing.png";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cache.addImage(missing), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cache.addImage(dir / "broken.png"), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count("missing.png"), 1);
    EXPECT_EQ(log.count("broken.png"), 1);
    EXPECT_EQ(cache.size(), 1u);

    // After removeAll a file that has appeared since is found.
    cache.removeAll();
    EXPECT_EQ(cache.size(), 0u);
    ASSERT_FALSE(backend_test::writePng(backend_test::makeSolid(2, 2, kRed), missing).empty());
    EXPECT_NE(cache.addImage(missing), nullptr);
}

TEST_F(TextureTest, CacheResolvesNamesAndSharesByFullPath) {
    TextureCache& cache = TextureCache::getInstance();
    int lookups = 0;
    cache.setResolver([&](const std::string& name) -> std::string {
        ++lookups;
        if (name == "res/red.png" || name == "red.png") return png;
        return {};
    });
    kovrat_test::LogCapture log;
    Texture* a = cache.addImage("res/red.png");
    Texture* b = cache.addImage("red.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.addImage("res/red.png"), a);
    EXPECT_EQ(lookups, 2);  // a name is resolved once
    EXPECT_EQ(cache.addImage("res/none.png"), nullptr);
    EXPECT_EQ(cache.addImage("res/none.png"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "Texture: cannot load res/none.png");
}

TEST_F(TextureTest, PreloadedPicturesComeOutAsIfLoadedThen) {
    TextureCache& cache = TextureCache::getInstance();
    cache.setResolver([&](const std::string& name) -> std::string {
        if (name == "res/red.png" || name == png) return png;
        if (name == "res/broken.png") return dir / "broken.png";
        return {};
    });
    kovrat_test::LogCapture log;
    cache.preload({png, jpg, dir / "broken.png", dir / "missing.png", png, ""});
    EXPECT_EQ(cache.size(), 0u);  // nothing is in the cache before it is asked for
    Texture* red = cache.addImage("res/red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getName(), png);
    EXPECT_EQ(red->getPixelsWide(), 6);
    EXPECT_EQ(red->getPixelsHigh(), 4);
    ASSERT_NE(red->surface(), nullptr);
    EXPECT_EQ(red->surface()->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    EXPECT_GT(static_cast<const uint8_t*>(red->surface()->pixels)[0], 240);
    EXPECT_EQ(cache.addImage(png), red);
    // A picture that does not decode reads as it would have without the preload.
    EXPECT_EQ(cache.addImage("res/broken.png"), nullptr);
    EXPECT_EQ(cache.addImage("res/broken.png"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "Texture: cannot load " + dir / "broken.png");
    // Preloading what is cached already does nothing; what was never asked for goes with
    // removeAll (the leak checks of the sanitizer build see to it).
    cache.preload({png});
    EXPECT_EQ(cache.addImage(png), red);
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(TextureTest, PicturesOutliveTheRendererThatDrewThem) {
    Texture* t = Texture::createFromFile(png);
    ASSERT_NE(t, nullptr);
    const kovrat::Point2 corners[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    const kovrat::Point2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Color4B white{255, 255, 255, 255};
    {
        kovrat::HeadlessPlatform first;
        ASSERT_TRUE(first.createView("first", 16, 16));
        first.getRenderer()->drawQuad(t, corners, uv, white);
        EXPECT_EQ(first.pixelAt(4, 12), kRed);
        EXPECT_FALSE(t->holdsPixels()) << "the renderer has its own copy";
        // A view of another size has a new renderer; the picture is uploaded to it again.
        ASSERT_TRUE(first.createView("first", 20, 20));
        first.getRenderer()->drawQuad(t, corners, uv, white);
        EXPECT_EQ(first.pixelAt(4, 16), kRed);
    }
    kovrat::HeadlessPlatform second;
    ASSERT_TRUE(second.createView("second", 16, 16));
    second.getRenderer()->drawQuad(t, corners, uv, white);
    EXPECT_EQ(second.pixelAt(4, 12), kRed);
    // The file gone, a further renderer has nothing to upload: one line, nothing drawn.
    std::filesystem::remove(png);
    kovrat_test::LogCapture log;
    for (int i = 0; i < 2; ++i) {
        kovrat::HeadlessPlatform third;
        ASSERT_TRUE(third.createView("third", 16, 16));
        third.getRenderer()->clear(Color4B(0, 0, 0, 255));
        third.getRenderer()->drawQuad(t, corners, uv, white);
        EXPECT_EQ(third.pixelAt(4, 12), Color4B(0, 0, 0, 255));
    }
    EXPECT_EQ(log.count("cannot load " + png + " again"), 1);
    t->release();
}

}  // namespace

namespace {

// A w x h picture from a function of the pixel (x right, y down).
Texture* pictureOf(int w, int h, const std::function<Color4B(int, int)>& at) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color4B c = at(x, y);
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return Texture::createFromSurface(s, "made");
}

uint8_t alphaAt(Texture* t, int x, int y) {
    const SDL_Surface* s = t->surface();
    return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
}

}  // namespace

// Particle frames: turned the way the screen turns (counter-clockwise), kept, and not turned at
// all for a round spot.
TEST_F(TextureTest, ParticleFramesAreTurnedOnceAndRoundSpotsNever) {
    // A bar along the top edge: a quarter turn counter-clockwise puts it on the left edge.
    Texture* bar = pictureOf(16, 16, [](int, int y) {
        return y < 4 ? Color4B(255, 255, 255, 255) : Color4B(0, 0, 0, 0);
    });
    Texture* spot = pictureOf(16, 16, [](int x, int y) {
        const float d = std::hypot(x + 0.5f - 8.0f, y + 0.5f - 8.0f);
        return Color4B(255, 255, 255, static_cast<uint8_t>(std::max(0.0f, 255.0f - d * 32.0f)));
    });
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(spot, nullptr);
    EXPECT_FALSE(bar->looksRound());
    EXPECT_TRUE(spot->looksRound());

    Texture* quarter = bar->frame(16, 16, Texture::kTurnSteps / 4);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->getPixelsWide(), 16);
    EXPECT_EQ(quarter->getPixelsHigh(), 16);
    EXPECT_GT(alphaAt(quarter, 1, 8), 250);  // left edge
    EXPECT_LT(alphaAt(quarter, 14, 8), 5);   // right edge
    EXPECT_LT(alphaAt(quarter, 8, 1), 5);    // top edge, where the bar was
    EXPECT_EQ(bar->frame(16, 16, Texture::kTurnSteps / 4), quarter) << "made once";
    EXPECT_EQ(bar->frame(16, 16, Texture::kTurnSteps / 4 + Texture::kTurnSteps), quarter);

    // An eighth of a turn needs a larger box to hold the turned square.
    Texture* eighth = bar->frame(16, 16, Texture::kTurnSteps / 8);
    ASSERT_NE(eighth, nullptr);
    EXPECT_EQ(eighth->getPixelsWide(), 23);

    // Scaled down without a turn; a round spot gives that frame for every turn.
    Texture* small = spot->frame(8, 8, 0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getPixelsWide(), 8);
    EXPECT_EQ(spot->frame(8, 8, 5), small);
    EXPECT_EQ(bar->frame(0, 8, 0), nullptr);
    bar->release();
    spot->release();
}

// What a picture's pixels take counts its scaled copies and particle frames, which are let go
// on demand and made again when next asked for.
TEST_F(TextureTest, CopiesCountWithTheirPictureAndAreMadeAgainOnceLetGo) {
    Texture* bar = pictureOf(16, 16, [](int, int y) {
        return y < 4 ? Color4B(255, 255, 255, 255) : Color4B(0, 0, 0, 0);
    });
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->pixelBytes(), 16u * 16u * 4u);
    const long alone = kovrat::Ref::liveCount();
    ASSERT_NE(bar->scaledTo(8, 4), nullptr);
    ASSERT_NE(bar->frame(16, 16, Texture::kTurnSteps / 4), nullptr);
    EXPECT_EQ(bar->pixelBytes(), (16u * 16u + 8u * 4u + 16u * 16u) * 4u);
    bar->letGoOfCopies();
    EXPECT_EQ(kovrat::Ref::liveCount(), alone);
    EXPECT_EQ(bar->pixelBytes(), 16u * 16u * 4u);
    Texture* again = bar->scaledTo(8, 4);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPixelsWide(), 8);
    EXPECT_EQ(bar->pixelBytes(), (16u * 16u + 8u * 4u) * 4u);
    bar->release();
}

// On a dense screen a picture with a copy at twice its size is loaded from that copy, and the
// scene measures it in units as it does the picture: the copy's pixels all reach the screen.
TEST_F(TextureTest, DenseScreensTakeTheDoubleSizeCopyMeasuredInUnits) {
    const Color4B kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
    ASSERT_FALSE(
        backend_test::writePng(backend_test::makeQuadrants(12, 8, kGreen, kBlue, kWhite, kRed),
                               dir / "red@2x.png")
            .empty());
    const std::string lone =
        backend_test::writePng(backend_test::makeSolid(4, 4, kBlue), dir / "lone.png");
    ASSERT_FALSE(lone.empty());
    TextureCache& cache = TextureCache::getInstance();
    EXPECT_EQ(TextureCache::denseName("res/skin1/0-hd.png"), "res/skin1/0-hd@2x.png");
    EXPECT_EQ(TextureCache::denseName("a.b/noext"), "");

    struct Case {
        float pixelsPerUnit;
        int pixelsWide;
        float contentScale;
    } cases[] = {{1.0f, 6, 1.0f}, {1.25f, 8, 1.25f}, {1.5f, 9, 1.5f}, {2.0f, 12, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerUnit);
        cache.removeAll();
        cache.setPixelsPerUnit(c.pixelsPerUnit);
        kovrat_test::LogCapture log;
        Texture* t = cache.addImage(png);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), c.pixelsWide);
        EXPECT_FLOAT_EQ(t->getContentScale(), c.contentScale);
        EXPECT_FLOAT_EQ(t->getUnitsWide(), 6.0f);
        EXPECT_FLOAT_EQ(t->getUnitsHigh(), 4.0f);
        // Without a copy the picture itself is used, and that is no fault worth a line.
        Texture* single = cache.addImage(lone);
        ASSERT_NE(single, nullptr);
        EXPECT_FLOAT_EQ(single->getContentScale(), c.pixelsPerUnit);
        EXPECT_FLOAT_EQ(single->getUnitsWide(), 4.0f);
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    }

    // Drawn at 2 pixels per unit, on the exact path and the stretched one.
    for (bool exact : {true, false}) {
        SCOPED_TRACE(exact ? "upright" : "stretched");
        kovrat::HeadlessPlatform platform;
        ASSERT_TRUE(platform.createView("test", 12, 8));
        kovrat::Renderer* r = platform.getRenderer();
        r->setView(2.0f, 4.0f);
        r->setExactPictures(exact);
        r->clear(Color4B{0, 0, 0, 255});
        kovrat::Sprite* sprite = kovrat::Sprite::create(png);
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->getContentSize().width, 6.0f);
        EXPECT_FLOAT_EQ(sprite->getContentSize().height, 4.0f);
        sprite->setAnchorPoint(kovrat::Point2(0, 0));
        sprite->setPosition(0, 0);
        sprite->visit(r, kovrat::AffineTransform(), 255);
        EXPECT_TRUE(backend_test::near(platform.pixelAt(1, 1), kGreen, 8));
        EXPECT_TRUE(backend_test::near(platform.pixelAt(10, 1), kBlue, 8));
        EXPECT_TRUE(backend_test::near(platform.pixelAt(1, 6), kWhite, 8));
        EXPECT_TRUE(backend_test::near(platform.pixelAt(10, 6), kRed, 8))
            << backend_test::str(platform.pixelAt(10, 6));
        kovrat::AutoreleasePool::getInstance().drain();
    }
}

// What the screens keep ready stays (decoded ahead, at the density of the window), what a sprite
// shows stays, and a picture only the cache holds goes, to be decoded again when it is asked for.
TEST_F(TextureTest, KeepReadyLetsGoOfWhatNothingHoldsAndDecodesTheRestAhead) {
    const Color4B kBlue{0, 0, 255, 255};
    const std::string shown = png;
    const std::string wanted =
        backend_test::writePng(backend_test::makeSolid(4, 4, kBlue), dir / "wanted.png");
    const std::string unused =
        backend_test::writePng(backend_test::makeSolid(4, 2, kBlue), dir / "unused.png");
    const std::string ahead =
        backend_test::writePng(backend_test::makeSolid(8, 2, kBlue), dir / "ahead.png");
    TextureCache& cache = TextureCache::getInstance();
    cache.setPixelsPerUnit(1.5f);
    kovrat::Sprite* sprite = kovrat::Sprite::create(shown);
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    Texture* w = cache.addImage(wanted);
    ASSERT_NE(cache.addImage(unused), nullptr);
    EXPECT_EQ(cache.size(), 3u);

    cache.keepReady({wanted, ahead});
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.decodingAhead(), 0u) << "not before the frame that asked is presented";
    cache.startQueued();
    EXPECT_EQ(cache.decodingAhead(), 1u);
    const size_t decoded = cache.decodedWhenAsked();
    EXPECT_EQ(cache.addImage(wanted), w);
    EXPECT_EQ(cache.addImage(shown), sprite->getTexture());
    Texture* a = cache.addImage(ahead);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.decodedWhenAsked(), decoded) << "the picture was decoded ahead";
    // Scaled once to the window's density on the worker, measured as the file is.
    EXPECT_EQ(a->getPixelsWide(), 12);
    EXPECT_FLOAT_EQ(a->getUnitsWide(), 8.0f);
    EXPECT_NE(cache.addImage(unused), nullptr);
    EXPECT_EQ(cache.decodedWhenAsked(), decoded + 1) << "the unused picture was let go";

    // Decoded ahead for one density and asked for at another: scaled again, not shown wrong.
    cache.removeAll();
    cache.setPixelsPerUnit(1.5f);
    cache.preload({ahead});
    cache.setPixelsPerUnit(2.0f);
    Texture* again = cache.addImage(ahead);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPixelsWide(), 16);
    EXPECT_FLOAT_EQ(again->getUnitsWide(), 8.0f);
    sprite->release();
    kovrat::AutoreleasePool::getInstance().drain();
}

namespace {

// The largest difference of any channel between a part of one picture and a place in another.
int largestDifference(const SDL_Surface* part, const SDL_Surface* whole, int x0, int y0) {
    int worst = 0;
    const int bytes = part->format->BytesPerPixel;
    for (int y = 0; y < part->h; ++y) {
        for (int x = 0; x < part->w; ++x) {
            const auto* p = static_cast<const uint8_t*>(part->pixels) + y * part->pitch + x * bytes;
            const auto* q = static_cast<const uint8_t*>(whole->pixels) + (y0 + y) * whole->pitch +
                            (x0 + x) * whole->format->BytesPerPixel;
            for (int k = 0; k < bytes; ++k) worst = std::max(worst, std::abs(p[k] - q[k]));
        }
    }
    return worst;
}

Color4B swirl(int x, int y) {
    return Color4B(static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 7),
                   static_cast<uint8_t>((x * y) % 251), static_cast<uint8_t>(128 + x + y));
}

}  // namespace

// A part of a picture drawn at another size (a glyph of a font page) is made alone, with the
// pixels the whole picture scaled would have there; the copies made for drawing (parts, particle
// frames) stay within their bound in bytes, the ones used last kept.
TEST_F(TextureTest, ScaledPartsMatchTheWholeScaledAndCopiesStayWithinTheirBytes) {
    Texture* page = pictureOf(40, 30, swirl);
    ASSERT_NE(page, nullptr);
    Texture* whole = page->scaledTo(60, 45);
    ASSERT_NE(whole, nullptr);
    struct Case {
        int x, y, w, h;
    };
    for (const Case& c : {Case{0, 0, 20, 15}, Case{15, 9, 12, 20}, Case{41, 30, 19, 15}}) {
        Texture* part = page->scaledPart(60, 45, c.x, c.y, c.w, c.h);
        ASSERT_NE(part, nullptr) << c.x << "," << c.y;
        EXPECT_EQ(part->getPixelsWide(), c.w);
        EXPECT_EQ(part->getPixelsHigh(), c.h);
        EXPECT_LE(largestDifference(part->surface(), whole->surface(), c.x, c.y), 2)
            << c.x << "," << c.y;
        EXPECT_EQ(page->scaledPart(60, 45, c.x, c.y, c.w, c.h), part) << "made once";
    }
    EXPECT_EQ(page->scaledPart(40, 30, 0, 0, 40, 30), page);
    EXPECT_EQ(page->scaledPart(60, 45, 50, 40, 20, 10), nullptr) << "outside the picture";

    // Each of these large copies takes a fifth of the bound or more: the live copies stay
    // within it however many are asked for.
    const long before = kovrat::Ref::liveCount();
    constexpr int kSide = 300;
    const long mostKept = static_cast<long>(Texture::kFrameBytes / (kSide * kSide * 4)) + 1;
    Texture* last = nullptr;
    for (int i = 0; i < 40; ++i) {
        last = page->frame(kSide + i, kSide, 0);
        ASSERT_NE(last, nullptr);
        ASSERT_NE(page->scaledPart(kSide * 2 + i, kSide * 2, 0, 0, kSide, kSide), nullptr);
        EXPECT_LE(kovrat::Ref::liveCount() - before, 2 * mostKept) << i;
    }
    EXPECT_EQ(page->frame(kSide + 39, kSide, 0), last) << "the last one used is kept";
    page->release();

    // A picture of one and a half pixels a unit (a window of 1080 x 1920) keeps as many frames
    // of its own size as one of one pixel a unit does: their bytes, 2.25 times more, fit.
    Texture* dense = pictureOf(40, 30, swirl);
    ASSERT_NE(dense, nullptr);
    dense->setDensity(1.5f, 40.0f / 1.5f, 30.0f / 1.5f);
    const long denseBefore = kovrat::Ref::liveCount();
    for (int i = 0; i < 40; ++i) ASSERT_NE(dense->frame(kSide + i, kSide, 0), nullptr);
    const long kept = kovrat::Ref::liveCount() - denseBefore;
    EXPECT_GT(kept, mostKept);
    EXPECT_LE(kept, mostKept * 9 / 4 + 1);
    dense->release();
}
