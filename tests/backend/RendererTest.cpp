// Drawing through the shared renderer into the headless surface and reading the pixels back.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "BackendTestUtil.h"
#include "engine/backend/Renderer.h"
#include "engine/backend/Texture.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/base/AffineTransform.h"
#include "engine/base/PixelRect.h"
#include "engine/base/Rect.h"
#include "runtime/TestFiles.h"

using backend_test::near;
using backend_test::str;
using kovrat::BlendMode;
using kovrat::Color4B;
using kovrat::Point2;
using kovrat::Texture;

namespace {

const Color4B kBlack{0, 0, 0, 255};
const Color4B kRed{255, 0, 0, 255};
const Color4B kGreen{0, 255, 0, 255};
const Color4B kBlue{0, 0, 255, 255};
const Color4B kWhite{255, 255, 255, 255};
const Point2 kFullUV[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

// A 100 x 80 pixel view showing 50 x 40 design units.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.createView("test", 100, 80));
        r = platform.getRenderer();
        r->setView(2.0f, 40.0f);
    }
    void TearDown() override {
        for (Texture* t : textures) t->release();
    }
    Texture* texture(SDL_Surface* s) {
        Texture* t = Texture::createFromSurface(s, "test picture");
        textures.push_back(t);
        return t;
    }
    // Draws the design rectangle (x, y) .. (x + w, y + h).
    void rect(Texture* t, float x, float y, float w, float h, Color4B c,
              BlendMode blend = BlendMode::Alpha, const Point2* uv = kFullUV) {
        const Point2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        r->drawQuad(t, corners, uv, c, blend);
    }

    kovrat::HeadlessPlatform platform;
    kovrat::Renderer* r = nullptr;
    std::vector<Texture*> textures;
};

// Particle frames and tinted upright pictures blended straight into the surface give the picture
// SDL's own modulated copy gives: every colour and opacity of picture, tint and background, both
// blend modes, under a clip rectangle and a viewport, half off the edge; pictures with clear
// borders and holes, widths that leave one to three pixels after the groups of four, a part of a
// picture, a mirrored one, an opaque one and fills; outputs of either channel order, without alpha,
// and one whose order only the plain loop takes.
TEST_F(RendererTest, PicturesBlendedStraightIntoTheSurfaceMatchSdlsCopy) {
    // An RGBA32 picture of w x h whose pixel (x, y) is shown (alpha 0 elsewhere, with colour
    // bytes left in, which must not show either).
    const auto picture = [&](int w, int h, auto shown) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < s->h; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                const uint8_t p[4] = {
                    static_cast<uint8_t>(x * 11), static_cast<uint8_t>(y * 13),
                    static_cast<uint8_t>(255 - x * 7),
                    static_cast<uint8_t>(shown(x, y) ? (x * 20 + y * 29) % 256 : 0)};
                std::copy(p, p + 4, row + x * 4);
            }
        }
        return texture(s);
    };
    const auto everywhere = [](int, int) { return true; };
    Texture* const pictures[] = {
        picture(24, 20, everywhere),  // every level of alpha, rows a multiple of four wide
        // Clear borders (three columns left, two right, two rows above, one below), a clear
        // hole of eight, and a clear row: 23 wide.
        picture(23, 17,
                [](int x, int y) {
                    return x >= 3 && x < 21 && y >= 2 && y < 16 && y != 9 &&
                           !(y == 5 && x >= 8 && x < 16);
                }),
        picture(6, 7, everywhere),  // two left after a group
        picture(1, 5, everywhere),  // fewer than a group
    };
    Texture* const opaque = texture(backend_test::makeQuadrants(
        10, 8, {200, 30, 60, 255}, {0, 255, 9, 255}, {255, 255, 255, 255}, {1, 2, 3, 255}));
    struct Case {
        Color4B tint;
        BlendMode blend;
    } cases[] = {
        {kWhite, BlendMode::Alpha},
        {{255, 200, 120, 140}, BlendMode::Alpha},
        {{30, 255, 90, 255}, BlendMode::Alpha},
        {{255, 240, 200, 77}, BlendMode::Additive},
        {kWhite, BlendMode::Additive},
        {{10, 20, 30, 0}, BlendMode::Alpha},
        {{255, 255, 255, 140}, BlendMode::Alpha},
    };
    const Uint32 outputs[] = {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888,
                              SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGBA8888};
    for (const Uint32 format : outputs) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 80, 32, format);
        ASSERT_NE(s, nullptr);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(s);
        ASSERT_NE(sdl, nullptr);
        {
            kovrat::Renderer out(sdl);
            out.setView(2.0f, 40.0f);
            const auto draw = [&](bool straight, bool anything = true) {
                out.setExactPictures(true);
                out.setSoftwareOutput(nullptr, straight ? s : nullptr);
                // A background of every level, so that blending and adding show their rounding.
                for (int y = 0; y < s->h; ++y) {
                    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
                    for (int x = 0; x < s->w * 4; ++x) row[x] = static_cast<uint8_t>(x * 7 + y * 3);
                }
                out.setViewport(4, 6, 90, 70);
                const kovrat::PixelRect clip{10, 8, 70, 50};
                out.setClipRect(&clip);
                float shift = 0.0f;
                for (Texture* p : pictures) {
                    float x = -2.0f + shift;
                    for (const Case& c : cases) {
                        if (!anything) break;
                        out.drawCentred(p, Point2(x, 30.0f - shift), c.tint, c.blend);
                        out.drawCentred(p, Point2(x + 4.0f, 12.0f + shift), c.tint, c.blend);
                        x += 9.0f;
                    }
                    shift += 1.5f;
                }
                // Upright pictures as sprites and labels draw them: a part of one, mirrored or
                // not, and an opaque one, one picture pixel to one output pixel.
                for (const Case& c : cases) {
                    if (!anything) break;
                    const auto at = kovrat::AffineTransform::translation(shift, 20.0f - shift);
                    const kovrat::Rect part(3, 2, 17, 13), local(0, 0, 8.5f, 6.5f);
                    out.drawUpright(pictures[0], part, at, local, c.tint, c.blend, false, false);
                    const auto below = kovrat::AffineTransform::translation(shift + 3.0f, 4.0f);
                    out.drawUpright(pictures[1], part, below, local, c.tint, c.blend,
                                    c.tint.g == 255, false);
                    out.drawUpright(opaque, kovrat::Rect(0, 0, 10, 8), at.concat(below),
                                    kovrat::Rect(0, 0, 5, 4), c.tint, c.blend, false, false);
                    // A translucent fill, drawn as a picture of its colour.
                    out.fillUpright(kovrat::AffineTransform::translation(shift, 14.0f),
                                    kovrat::Rect(-1.5f, 2.5f, 9.5f, 3.5f), c.tint);
                    shift += 4.5f;
                }
                out.setClipRect(nullptr);
                out.resetViewport();
                SDL_RenderFlush(sdl);
                // The channels of every pixel (an output without alpha has none to compare).
                std::vector<uint8_t> channels;
                for (int y = 0; y < s->h; ++y) {
                    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
                    for (int x = 0; x < s->w; ++x) {
                        Uint32 v = 0;
                        std::memcpy(&v, row + x * 4, 4);
                        uint8_t c[4];
                        SDL_GetRGBA(v, s->format, &c[0], &c[1], &c[2], &c[3]);
                        channels.insert(channels.end(), c, c + 4);
                    }
                }
                return channels;
            };
            const std::vector<uint8_t> bySdl = draw(false);
            const std::vector<uint8_t> straight = draw(true);
            ASSERT_EQ(bySdl.size(), straight.size());
            int largest = 0, differing = 0;
            for (size_t i = 0; i < bySdl.size(); ++i) {
                const int d = std::abs(bySdl[i] - straight[i]);
                largest = std::max(largest, d);
                differing += d != 0;
            }
            EXPECT_EQ(largest, 0) << differing << " channel values differ";
            EXPECT_NE(bySdl, draw(false, false));  // something was drawn
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(s);
    }
}

TEST_F(RendererTest, DesignUnitsMapToPixelsWithYFlippedAndScaled) {
    r->clear(kBlack);
    // Design (5, 5) .. (15, 10) is pixel columns 10..30 and rows (40 - 10) * 2 = 60 .. 70.
    rect(nullptr, 5, 5, 10, 5, kRed);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {20, 65, true},  {11, 61, true},  {28, 68, true},  {11, 68, true},  {7, 65, false},
        {33, 65, false}, {20, 57, false}, {20, 73, false}, {20, 15, false},  // where the rectangle
                                                                             // would be without the
                                                                             // flip
    };
    for (const Case& c : cases) {
        Color4B want = c.inside ? kRed : kBlack;
        EXPECT_EQ(platform.pixelAt(c.x, c.y), want) << c.x << "," << c.y;
    }
}

TEST_F(RendererTest, AViewportConfinesDrawingUntilReset) {
    r->clear(kBlack);
    r->setViewport(20, 10, 40, 30);
    r->setView(1.0f, 30.0f);
    rect(nullptr, 0, 0, 100, 100, kRed);  // more than the viewport holds
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {20, 10, true},  {59, 39, true}, {19, 20, false},
        {60, 20, false}, {30, 9, false}, {30, 40, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform.pixelAt(c.x, c.y), c.inside ? kRed : kBlack) << c.x << "," << c.y;
    }
    r->resetViewport();
    rect(nullptr, 0, 0, 100, 100, kGreen);
    EXPECT_EQ(platform.pixelAt(0, 0), kGreen);
    EXPECT_EQ(platform.pixelAt(99, 29), kGreen);
}

TEST_F(RendererTest, VertexColourModulatesTheTextureAndCarriesOpacity) {
    struct Case {
        Color4B picture, vertex, background, expected;
    } cases[] = {
        {kWhite, {255, 128, 0, 255}, kBlack, {255, 128, 0, 255}},
        {{200, 100, 50, 255}, {128, 255, 255, 255}, kBlack, {100, 100, 50, 255}},
        {kWhite, {255, 255, 255, 128}, kBlack, {128, 128, 128, 255}},
        {kRed, {255, 255, 255, 64}, kBlue, {64, 0, 191, 255}},
        {{0, 255, 0, 128}, kWhite, kRed, {127, 128, 0, 255}},  // the picture's own alpha
        {{0, 255, 0, 128}, {255, 255, 255, 128}, kRed, {191, 64, 0, 255}},  // both alphas
        {kWhite, {255, 255, 255, 0}, kBlue, kBlue},
    };
    for (const Case& c : cases) {
        Texture* t = texture(backend_test::makeSolid(8, 8, c.picture));
        r->clear(c.background);
        rect(t, 10, 10, 20, 20, c.vertex);
        Color4B got = platform.pixelAt(40, 40);
        EXPECT_TRUE(near(got, c.expected, 3))
            << "picture " << str(c.picture) << " vertex " << str(c.vertex) << " got " << str(got);
    }
}

TEST_F(RendererTest, FillsWithoutTextureBlendAndAdd) {
    struct Case {
        Texture* texture;
        Color4B background, colour;
        BlendMode blend;
        Color4B expected;
    } cases[] = {
        {nullptr, kRed, {0, 0, 255, 128}, BlendMode::Alpha, {127, 0, 128, 255}},
        {nullptr,
         {100, 50, 0, 255},
         {100, 100, 100, 255},
         BlendMode::Additive,
         {200, 150, 100, 255}},
        {nullptr,
         {200, 50, 0, 255},
         {100, 100, 100, 255},
         BlendMode::Additive,
         {255, 150, 100, 255}},
        {nullptr,
         {100, 50, 0, 255},
         {100, 100, 100, 128},
         BlendMode::Additive,
         {150, 100, 50, 255}},
        {texture(backend_test::makeSolid(4, 4, {100, 100, 100, 255})),
         {100, 50, 0, 255},
         kWhite,
         BlendMode::Additive,
         {200, 150, 100, 255}},
    };
    for (const Case& c : cases) {
        r->clear(c.background);
        rect(c.texture, 10, 10, 20, 20, c.colour, c.blend);
        Color4B got = platform.pixelAt(40, 40);
        EXPECT_TRUE(near(got, c.expected, 3)) << str(c.colour) << " got " << str(got);
    }
}

TEST_F(RendererTest, TrianglesTakeEachVertexColourAndSkipLeftoverIndices) {
    r->clear(kBlack);
    // A triangle wholly red, the other wholly green, sharing the diagonal of design (0,0)..(40,40).
    kovrat::Vertex2 v[6];
    const Point2 pos[6] = {{0, 0}, {40, 0}, {40, 40}, {0, 0}, {40, 40}, {0, 40}};
    for (int i = 0; i < 6; ++i) {
        v[i].pos = pos[i];
        v[i].color = i < 3 ? kRed : kGreen;
    }
    const int indices[7] = {0, 1, 2, 3, 4, 5, 0};
    r->drawTriangles(nullptr, v, 6, indices, 7);
    EXPECT_EQ(platform.pixelAt(70, 70), kRed);    // below the diagonal: design (35, 5)
    EXPECT_EQ(platform.pixelAt(10, 10), kGreen);  // above it: design (5, 35)
    EXPECT_EQ(r->trianglesDrawn(), 2u);
    EXPECT_EQ(r->drawCalls(), 1u);
}

TEST_F(RendererTest, TextureCoordinatesPickASubRectangleTopRowFirst) {
    Texture* t = texture(backend_test::makeQuadrants(16, 16, kRed, kGreen, kBlue, kWhite));
    struct Case {
        float u0, v0, u1, v1;  // left, top, right, bottom
        Color4B expected;
    } cases[] = {
        {0.0f, 0.0f, 0.5f, 0.5f, kRed},
        {0.5f, 0.0f, 1.0f, 0.5f, kGreen},
        {0.0f, 0.5f, 0.5f, 1.0f, kBlue},
        {0.5f, 0.5f, 1.0f, 1.0f, kWhite},
    };
    for (const Case& c : cases) {
        r->clear(kBlack);
        const Point2 uv[4] = {{c.u0, c.v1}, {c.u1, c.v1}, {c.u1, c.v0}, {c.u0, c.v0}};
        rect(t, 10, 10, 20, 20, kWhite, BlendMode::Alpha, uv);
        for (Point2 p : {Point2{30, 30}, Point2{45, 45}, Point2{55, 35}}) {
            Color4B got = platform.pixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
            EXPECT_TRUE(near(got, c.expected, 2)) << c.u0 << "," << c.v0 << " got " << str(got);
        }
    }
    // The whole picture keeps its top row at the top of the quad.
    r->clear(kBlack);
    rect(t, 10, 10, 20, 20, kWhite);
    EXPECT_TRUE(near(platform.pixelAt(25, 25), kRed, 2));
    EXPECT_TRUE(near(platform.pixelAt(55, 25), kGreen, 2));
    EXPECT_TRUE(near(platform.pixelAt(25, 55), kBlue, 2));
    EXPECT_TRUE(near(platform.pixelAt(55, 55), kWhite, 2));
}

TEST_F(RendererTest, MirroredQuadsShowTheMirroredPicture) {
    // SDL's software renderer blits upright quads as rectangles; mirrored ones must not be lost.
    Texture* t = texture(backend_test::makeQuadrants(16, 16, kRed, kGreen, kBlue, kWhite));
    const Point2 bl{10, 10}, br{30, 10}, tr{30, 30}, tl{10, 30};
    const Point2 uvBL{0, 1}, uvBR{1, 1}, uvTR{1, 0}, uvTL{0, 0};
    struct Case {
        const char* name;
        Point2 corners[4];
        Point2 uv[4];
        Color4B topLeft, bottomRight;  // what the pixels at those corners show
    } cases[] = {
        {"upright", {bl, br, tr, tl}, {uvBL, uvBR, uvTR, uvTL}, kRed, kWhite},
        {"picture mirrored left-right", {bl, br, tr, tl}, {uvBR, uvBL, uvTL, uvTR}, kGreen, kBlue},
        {"picture upside down", {bl, br, tr, tl}, {uvTL, uvTR, uvBR, uvBL}, kBlue, kGreen},
        {"quad mirrored left-right", {br, bl, tl, tr}, {uvBL, uvBR, uvTR, uvTL}, kGreen, kBlue},
        {"both mirrored", {br, bl, tl, tr}, {uvBR, uvBL, uvTL, uvTR}, kRed, kWhite},
        {"turned half a turn", {tr, tl, bl, br}, {uvBL, uvBR, uvTR, uvTL}, kWhite, kRed},
    };
    for (const Case& c : cases) {
        r->clear(kBlack);
        r->drawQuad(t, c.corners, c.uv, kWhite);
        EXPECT_TRUE(near(platform.pixelAt(25, 25), c.topLeft, 2)) << c.name;
        EXPECT_TRUE(near(platform.pixelAt(55, 55), c.bottomRight, 2)) << c.name;
    }
}

TEST_F(RendererTest, OneQuadsTintDoesNotReachTheNext) {
    // Upright quads are blitted with the texture's own colour modulation, turned ones are not.
    Texture* t = texture(backend_test::makeSolid(8, 8, kWhite));
    const Color4B tinted{255, 0, 0, 128};
    r->clear(kBlack);
    rect(t, 0, 20, 10, 10, tinted);
    const Point2 diamond[4] = {{25, 20}, {35, 30}, {25, 40}, {15, 30}};
    r->drawQuad(t, diamond, kFullUV, kWhite);
    rect(t, 40, 20, 10, 10, kWhite);
    EXPECT_TRUE(near(platform.pixelAt(10, 30), {128, 0, 0, 255}, 3));
    EXPECT_EQ(platform.pixelAt(50, 20), kWhite);  // the diamond's centre
    EXPECT_EQ(platform.pixelAt(90, 30), kWhite);
}

TEST_F(RendererTest, OnlyRenderTargetsCanBeDrawnInto) {
    Texture* picture = texture(backend_test::makeSolid(4, 4, kWhite));
    kovrat_test::LogCapture log;
    r->clear(kBlack);
    r->pushTarget(picture, 1.0f, 4.0f);
    EXPECT_EQ(log.count("is not a render target"), 1);
    rect(nullptr, 0, 0, 50, 40, kRed);  // lands on the window
    r->popTarget();
    EXPECT_EQ(r->unitsToPixels(), 2.0f);
    EXPECT_EQ(platform.pixelAt(1, 1), kRed);
    const auto* p = static_cast<const uint8_t*>(picture->surface()->pixels);
    EXPECT_EQ(Color4B(p[0], p[1], p[2], p[3]), kWhite);
}

TEST_F(RendererTest, CountsOnlyWhatReachesSdl) {
    Texture* picture = texture(backend_test::makeSolid(4, 4, kWhite));
    Texture* foreign = nullptr;
    {
        kovrat::HeadlessPlatform other;
        ASSERT_TRUE(other.createView("other", 8, 8));
        foreign = other.getRenderer()->createTarget(4, 4);
    }  // its renderer is gone; the target can no longer be drawn
    textures.push_back(foreign);
    rect(picture, 0, 0, 5, 5, kWhite);
    rect(nullptr, 0, 0, 5, 5, kWhite);
    rect(foreign, 0, 0, 5, 5, kWhite);
    EXPECT_EQ(r->drawCalls(), 2u);
    EXPECT_EQ(r->trianglesDrawn(), 4u);
    r->resetCounters();
    EXPECT_EQ(r->drawCalls(), 0u);
}

TEST_F(RendererTest, RenderTargetsNestWithTheirOwnViews) {
    r->clear(kBlack);
    Texture* outer = r->createTarget(40, 20);
    Texture* inner = r->createTarget(10, 10);
    ASSERT_TRUE(outer && inner);
    textures.push_back(outer);
    textures.push_back(inner);

    r->pushTarget(outer, 1.0f, 20.0f);
    r->clear({0, 0, 0, 0});
    rect(nullptr, 0, 0, 20, 20, kRed);  // the left half
    r->pushTarget(inner, 1.0f, 10.0f);
    r->clear(kGreen);
    r->popTarget();
    EXPECT_EQ(r->unitsToPixels(), 1.0f);
    EXPECT_EQ(r->viewHeight(), 20.0f);
    rect(nullptr, 30, 0, 10, 20, kBlue);  // drawn in outer's view after the inner one

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(r->readPixels(40, 20, rgba));
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * 40 + x) * 4];
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(5, 10), kRed);
    EXPECT_EQ(at(25, 10), Color4B(0, 0, 0, 0));
    EXPECT_EQ(at(35, 10), kBlue);
    EXPECT_FALSE(r->readPixels(41, 20, rgba));

    r->popTarget();
    EXPECT_EQ(r->unitsToPixels(), 2.0f);
    EXPECT_EQ(r->viewHeight(), 40.0f);
    EXPECT_EQ(platform.pixelAt(10, 70), kBlack);  // nothing leaked onto the window

    // The target is then a picture like any other: its left half is red, its right half clear.
    rect(outer, 0, 0, 40, 20, kWhite);
    EXPECT_EQ(platform.pixelAt(20, 60), kRed);
    EXPECT_EQ(platform.pixelAt(50, 60), kBlack);
    EXPECT_EQ(platform.pixelAt(70, 60), kBlue);
}

class ImageFileTest : public RendererTest {
protected:
    // A 48 x 32 picture: left half orange, right half opaque teal.
    std::vector<uint8_t> drawPicture() {
        Texture* target = r->createTarget(48, 32);
        textures.push_back(target);
        r->pushTarget(target, 1.0f, 32.0f);
        r->clear({240, 120, 20, 255});
        rect(nullptr, 24, 0, 24, 32, {20, 160, 150, 255});
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(r->readPixels(48, 32, rgba));
        r->popTarget();
        return rgba;
    }
    static Color4B at(SDL_Surface* s, int x, int y) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        Color4B c{p[0], p[1], p[2], p[3]};
        SDL_FreeSurface(rgba);
        return c;
    }
    kovrat_test::ScratchDir dir;
};

TEST_F(ImageFileTest, JpegOfARenderTargetDecodesToTheSamePicture) {
    std::vector<uint8_t> rgba = drawPicture();
    const std::string path = dir / "snapshot.jpg";
    ASSERT_TRUE(kovrat::saveImageJPEG(path, rgba, 48, 32, 90));
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr) << IMG_GetError();
    EXPECT_EQ(back->w, 48);
    EXPECT_EQ(back->h, 32);
    EXPECT_TRUE(near(at(back, 8, 16), {240, 120, 20, 255}, 12)) << str(at(back, 8, 16));
    EXPECT_TRUE(near(at(back, 40, 16), {20, 160, 150, 255}, 12)) << str(at(back, 40, 16));
    SDL_FreeSurface(back);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"snapshot.jpg"});
}

TEST_F(ImageFileTest, PngKeepsEveryPixelAndReplacesAnOlderFile) {
    std::vector<uint8_t> rgba = drawPicture();
    rgba[3] = 7;  // one translucent pixel, which a PNG must keep
    const std::string path = dir / "snapshot.png";
    ASSERT_TRUE(kovrat::saveImagePNG(path, std::vector<uint8_t>(48 * 32 * 4, 0), 48, 32));
    ASSERT_TRUE(kovrat::saveImagePNG(path, rgba, 48, 32));
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr) << IMG_GetError();
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(back);
    std::vector<uint8_t> decoded;
    for (int y = 0; y < converted->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(converted->pixels) + y * converted->pitch;
        decoded.insert(decoded.end(), row, row + converted->w * 4);
    }
    SDL_FreeSurface(converted);
    EXPECT_EQ(decoded, rgba);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"snapshot.png"});
}

TEST_F(ImageFileTest, FailedWritesReturnFalseAndLeaveNothingBehind) {
    std::vector<uint8_t> rgba(16 * 16 * 4, 255);
    kovrat_test::LogCapture log;
    EXPECT_FALSE(kovrat::saveImagePNG(dir / "no/such/folder/a.png", rgba, 16, 16));
    EXPECT_FALSE(kovrat::saveImageJPEG(dir / "no/such/folder/a.jpg", rgba, 16, 16));
    EXPECT_FALSE(kovrat::saveImagePNG(dir / "short.png", rgba, 16, 17));  // too few pixels
    EXPECT_FALSE(kovrat::saveImagePNG(dir / "empty.png", rgba, 0, 16));
    EXPECT_TRUE(dir.entries().empty());
    EXPECT_EQ(log.count("cannot write"), 2);
}

// An opaque picture drawn as it is goes straight into the software output's pixels: every output
// format gets what SDL's own copy gives, whole or cut by the viewport, a clip rectangle and the
// output's edge, and from a part of the picture.
TEST(RendererCopy, OpaquePicturesCopiedStraightMatchSdlsCopy) {
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < pixels->h; ++y) {
        auto* row = static_cast<uint8_t*>(pixels->pixels) + y * pixels->pitch;
        for (int x = 0; x < pixels->w; ++x) {
            const uint8_t p[4] = {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8),
                                  static_cast<uint8_t>(250 - x * 3 - y), 255};
            std::copy(p, p + 4, row + x * 4);
        }
    }
    Texture* picture = Texture::createFromSurface(pixels, "opaque picture");
    ASSERT_TRUE(picture->isOpaque());
    const auto draw = [&](Uint32 format, bool straight, bool anything = true) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 90, 70, 32, format);
        for (int y = 0; y < out->h; ++y) {
            auto* row = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
            for (int x = 0; x < out->w * 4; ++x) row[x] = static_cast<uint8_t>(x * 5 + y * 3);
        }
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(out);
        std::vector<uint8_t> result;
        {
            kovrat::Renderer r(sdl);
            r.setView(1.0f, 70.0f);
            r.setExactPictures(true);
            r.setSoftwareOutput(nullptr, straight ? out : nullptr);
            r.setViewport(5, 4, 80, 60);
            const kovrat::PixelRect clip{8, 6, 70, 50};
            r.setClipRect(&clip);
            const kovrat::Rect whole(0, 0, 40, 30), part(7, 5, 25, 18);
            const struct {
                kovrat::Rect source;
                float x, y;
            } places[] = {{whole, 20, 20}, {whole, -12, 45}, {part, 60, -6}, {part, 50, 30}};
            for (const auto& at : places) {
                if (!anything) break;
                const kovrat::Rect local(0, 0, at.source.size.width, at.source.size.height);
                EXPECT_TRUE(r.drawUpright(picture, at.source,
                                          kovrat::AffineTransform::translation(at.x, at.y), local,
                                          kWhite, BlendMode::Alpha, false, false));
            }
            r.setClipRect(nullptr);
            r.resetViewport();
            SDL_RenderFlush(sdl);
            EXPECT_EQ(r.trianglesDrawn() == 0, straight || !anything);  // nothing went to SDL
            const auto* p = static_cast<const uint8_t*>(out->pixels);
            result.assign(p, p + out->h * out->pitch);
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(out);
        return result;
    };
    for (Uint32 format : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888,
                          SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGBA8888}) {
        const std::vector<uint8_t> sdl = draw(format, false), straight = draw(format, true);
        ASSERT_EQ(sdl.size(), straight.size());
        // The unused byte of an output without alpha is not shown; SDL's blitters differ there.
        SDL_PixelFormat* f = SDL_AllocFormat(format);
        const Uint32 shown = f->Amask ? 0xffffffffu : (f->Rmask | f->Gmask | f->Bmask);
        SDL_FreeFormat(f);
        size_t differing = 0, first = sdl.size();
        for (size_t i = 0; i < sdl.size(); ++i) {
            const size_t byte = i % 4;  // little-endian pixels
            if (!((shown >> (8 * byte)) & 0xffu) || sdl[i] == straight[i]) continue;
            ++differing;
            first = std::min(first, i);
        }
        EXPECT_EQ(differing, 0u) << SDL_GetPixelFormatName(format) << ": first at byte " << first
                                 << ", " << int(sdl[first % sdl.size()]) << " against "
                                 << int(straight[first % sdl.size()]);
        EXPECT_NE(sdl, draw(format, false, false)) << SDL_GetPixelFormatName(format);
    }
    picture->release();
}

// A panel's middle, one colour stretched over most of the screen, is filled rather than
// stretched (which has SDL make a copy the size of the quad on every frame), with the pixels
// SDL's stretching gives: opaque, tinted and translucent, and a part whose colours differ
// (the border's column taken in) still stretched.
TEST(RendererCopy, OneColouredPartsStretchedAreFilledAsSdlStretchesThem) {
    // A 12 x 12 panel: a border of three pixels around a middle of one colour.
    const auto panel = [](Color4B middle) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 12, 12, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < s->h; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                const bool border = x < 3 || x >= 9 || y < 3 || y >= 9;
                const uint8_t p[4] = {border ? static_cast<uint8_t>(x * 20) : middle.r,
                                      border ? static_cast<uint8_t>(y * 20) : middle.g,
                                      border ? uint8_t{200} : middle.b,
                                      border ? uint8_t{255} : middle.a};
                std::copy(p, p + 4, row + x * 4);
            }
        }
        return Texture::createFromSurface(s, "panel");
    };
    Texture* const pictures[] = {panel({30, 39, 66, 255}), panel({200, 100, 50, 120})};
    const Color4B tints[] = {kWhite, {255, 255, 255, 140}, {100, 200, 255, 255}};
    // The quads' picture coordinates, top row first: the middle, and the middle with the
    // border's last column.
    const float third = 3.0f / 12.0f, twoThirds = 9.0f / 12.0f, wider = 2.0f / 12.0f;
    const float parts[][2] = {{third, twoThirds}, {wider, twoThirds}};
    const auto draw = [&](bool straight, bool anything, uint64_t& triangles) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 90, 70, 32, SDL_PIXELFORMAT_RGB888);
        for (int y = 0; y < out->h; ++y) {
            auto* row = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
            for (int x = 0; x < out->w * 4; ++x) row[x] = static_cast<uint8_t>(x * 5 + y * 3);
        }
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(out);
        std::vector<uint8_t> result;
        {
            kovrat::Renderer r(sdl);
            r.setView(1.0f, 70.0f);
            r.setExactPictures(straight);
            r.setSoftwareOutput(nullptr, straight ? out : nullptr);
            r.setViewport(5, 4, 80, 60);
            float x = 2.0f;
            for (Texture* picture : pictures) {
                for (const Color4B& tint : tints) {
                    for (const auto& part : parts) {
                        if (!anything) break;
                        const Point2 corners[4] = {{x, 5}, {x + 7, 5}, {x + 7, 50}, {x, 50}};
                        const Point2 uvs[4] = {{part[0], part[1]},
                                               {part[1], part[1]},
                                               {part[1], part[0]},
                                               {part[0], part[0]}};
                        r.drawQuad(picture, corners, uvs, tint, BlendMode::Alpha, true);
                        x += 6.5f;
                    }
                }
            }
            r.resetViewport();
            SDL_RenderFlush(sdl);
            triangles = r.trianglesDrawn();
            const auto* p = static_cast<const uint8_t*>(out->pixels);
            result.assign(p, p + out->h * out->pitch);
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(out);
        return result;
    };
    uint64_t bySdlTriangles = 0, filledTriangles = 0, none = 0;
    const std::vector<uint8_t> bySdl = draw(false, true, bySdlTriangles);
    const std::vector<uint8_t> filled = draw(true, true, filledTriangles);
    ASSERT_EQ(bySdl.size(), filled.size());
    size_t differing = 0, first = bySdl.size();
    for (size_t i = 0; i < bySdl.size(); ++i) {
        if (i % 4 == 3 || bySdl[i] == filled[i]) continue;  // the unused byte is not shown
        ++differing;
        first = std::min(first, i);
    }
    EXPECT_EQ(differing, 0u) << "first at byte " << first;
    EXPECT_NE(bySdl, draw(false, false, none));  // something was drawn
    // Only the parts of two colours went to SDL: two triangles each.
    EXPECT_EQ(bySdlTriangles, 2u * 12u);
    EXPECT_EQ(filledTriangles, 2u * 6u);
    for (Texture* picture : pictures) picture->release();
}

// A picture drawn larger is drawn from a copy scaled to that size; once it is drawn at its own
// size again (a ball grown, a pulse over) the copy goes, and the next larger draw makes another.
TEST(RendererCopy, ScaledCopiesGoOnceThePictureIsDrawnAtItsOwnSize) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 90, 70, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(out);
    Texture* ball = Texture::createFromSurface(
        backend_test::makeQuadrants(16, 16, kRed, kGreen, kBlue, kWhite), "ball");
    ASSERT_NE(ball, nullptr);
    const size_t own = ball->pixelBytes();
    {
        kovrat::Renderer r(sdl);
        r.setView(1.0f, 70.0f);
        r.setExactPictures(true);
        r.setSoftwareOutput(nullptr, out);
        const kovrat::Rect whole(0, 0, 16, 16);
        const auto at = kovrat::AffineTransform::translation(10, 10);
        const auto draw = [&](float size) {
            return r.drawUpright(ball, whole, at, kovrat::Rect(0, 0, size, size), kWhite,
                                 BlendMode::Alpha, false, false);
        };
        ASSERT_TRUE(draw(24));
        EXPECT_EQ(ball->pixelBytes(), own + 24u * 24u * 4u);
        ASSERT_TRUE(draw(20));
        EXPECT_EQ(ball->pixelBytes(), own + (24u * 24u + 20u * 20u) * 4u);
        ASSERT_TRUE(draw(16));
        EXPECT_EQ(ball->pixelBytes(), own);
        ASSERT_TRUE(draw(24));
        EXPECT_EQ(ball->pixelBytes(), own + 24u * 24u * 4u);
        // What the copy shows: the picture's red quarter, grown (rows 36 to 60 hold it, y up).
        SDL_RenderFlush(sdl);
        Uint32 v = 0;
        std::memcpy(&v, static_cast<const uint8_t*>(out->pixels) + 40 * out->pitch + 14 * 4, 4);
        Uint8 red = 0, green = 0, blue = 0;
        SDL_GetRGB(v, out->format, &red, &green, &blue);
        EXPECT_EQ(str(Color4B(red, green, blue, 255)), str(kRed));
    }
    ball->release();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(out);
}

}  // namespace

// The saved picture (the share's score.jpg) goes through a private temporary file of a name of
// its own: links planted at the names an earlier version used are not followed, and the
// picture's own name ends up a plain file.
TEST(SavedPicture, LinksPlantedBesideThePictureAreNotFollowed) {
    kovrat_test::ScratchDir dir, elsewhere;
    const std::string path = dir / "score.jpg";
    for (int n = 0; n < 1000; ++n) {
        const std::string planted =
            path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(n);
        ASSERT_EQ(symlink((elsewhere / ("caught-" + std::to_string(n))).c_str(), planted.c_str()),
                  0);
    }
    const std::vector<uint8_t> rgba(6 * 4 * 4, 200);
    ASSERT_TRUE(kovrat::saveImageJPEG(path, rgba, 6, 4));
    ASSERT_TRUE(kovrat::saveImagePNG(dir / "score.png", rgba, 6, 4));
    EXPECT_TRUE(elsewhere.entries().empty());
    for (const char* name : {"score.jpg", "score.png"}) {
        SCOPED_TRACE(name);
        struct stat st {};
        ASSERT_EQ(lstat((dir / name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        SDL_Surface* read = IMG_Load((dir / name).c_str());
        ASSERT_NE(read, nullptr) << IMG_GetError();
        EXPECT_EQ(read->w, 6);
        EXPECT_EQ(read->h, 4);
        SDL_FreeSurface(read);
    }
    // Nothing of the writes is left beside them.
    EXPECT_EQ(dir.entries().size(), 1000u + 2u);

    kovrat_test::LogCapture log;
    EXPECT_FALSE(kovrat::saveImageJPEG(dir / "gone/score.jpg", rgba, 6, 4));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Renderer: cannot write " + (dir / "gone/score.jpg") +
                                       " (create failed: No such file or directory)"});
}
