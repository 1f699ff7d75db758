// Sprites, nine-slice sprites, bitmap-font labels, particle systems and render targets, with the
// game's own resources, drawn by the headless back end.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/backend/Texture.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/PropertyList.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/Harness.h"

using namespace kovrat;

// The full size of the new picture must replace both the rect and the content size. A 10 by 10
// window left from the old picture would show only a corner of the new one.
TEST(Sprite, ReplacingThePictureResetsTheTextureRect) {
    ktest::Harness h;
    Sprite* s = Sprite::create("res/skin1/3-hd.png");
    ASSERT_NE(s->getTexture(), nullptr);
    s->setTextureRect(Rect(0, 0, 10, 10));
    s->setTexture("res/skin1/3.png");
    Texture* t = s->getTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, t->getPixelsWide(), t->getPixelsHigh()));
    EXPECT_EQ(s->getContentSize(), Extent2(t->getPixelsWide(), t->getPixelsHigh()));
}

// A missing picture still yields a node, so callers get a sprite without a texture rather than
// null. The two frames make the renderer visit that sprite, which it must survive.
TEST(Sprite, MissingPictureIsLoggedAndDrawsNothing) {
    ktest::Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    Sprite* s = Sprite::create("res/no-such-picture.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    scene->addChild(s);
    h.frames(2);
    EXPECT_TRUE(h.logContains("res/no-such-picture.png"));
}

// Two different strings of five digits must come out the same size, so a changing number does not
// shift its layout.
TEST(Label, BitmapFontLaysOutMonospacedDigits) {
    ktest::Harness h;
    Label* a = Label::createWithBMFont("fonts/font_digital.fnt", "00000");
    Label* b = Label::createWithBMFont("fonts/font_digital.fnt", "01234");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_GT(a->getContentSize().width, 0);
    EXPECT_EQ(a->getContentSize(), b->getContentSize());
    EXPECT_EQ(a->getContentSize().height, a->getFont()->getLineHeight());
    a->setString("0");
    // One digit of five is about a fifth of the width, so it falls below a quarter. This also
    // shows that setString measures the label again.
    EXPECT_LT(a->getContentSize().width, b->getContentSize().width / 4);
    // Unlike a sprite without its picture, a label without its font is not made at all, so callers
    // have to check for null.
    EXPECT_EQ(Label::createWithBMFont("fonts/missing.fnt", "1"), nullptr);
}

TEST(Label, TextIsDrawnWhereTheLabelStands) {
    ktest::Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    Label* l = Label::createWithBMFont("fonts/font_digital.fnt", "88888");
    l->setPosition(360, 640);
    scene->addChild(l);
    h.frames(1);
    // Somewhere inside the label's box the glyphs must have lit pixels; far away none.
    Rect box = l->getBoundingBox();
    int lit = 0;
    // Samples every second pixel along one row through the label. A pixel counts as lit when its
    // three channels add up to more than 200 of 765, which leaves room for smoothed glyph edges.
    for (int x = static_cast<int>(box.getMinX()); x < box.getMaxX(); x += 2) {
        Color4B c = h.platform().pixelAt(x, 640);
        lit += (c.r + c.g + c.b > 200);
    }
    EXPECT_GT(lit, 5);
    Color4B far = h.platform().pixelAt(50, 50);
    EXPECT_LT(far.r + far.g + far.b, 30);
}

TEST(Scale9Sprite, StretchesToAnySizeAndFlips) {
    ktest::Harness h;
    Scale9Sprite* s = Scale9Sprite::create("res/bg_menu1.png");
    ASSERT_NE(s, nullptr);
    Extent2 original = s->getOriginalSize();
    // No insets were given, so the left one falls back to a third of the picture's own width.
    EXPECT_FLOAT_EQ(s->getInsetLeft(), original.width / 3);
    s->setContentSize(Extent2(680, 800));
    s->setFlippedY(true);
    Scene* scene = Scene::create();
    s->setPosition(360, 640);
    scene->addChild(s);
    h.runScene(scene);
    h.frames(1);
    // The centre of the stretched panel is covered.
    EXPECT_GT(h.platform().pixelAt(360, 640).a, 0);
    // The box is centred on the position: 360 - 680 / 2 = 20 and 640 - 800 / 2 = 240. Flipping
    // turns the picture over but must not move or resize the box.
    EXPECT_EQ(s->getBoundingBox(), Rect(20, 240, 680, 800));
}

TEST(PropertyList, ReadsTheEmitterSettings) {
    Variant v = PropertyList::parse(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><real>1.5</real>"
        "<key>b</key><integer>7</integer><key>c</key><true/><key>d</key><array><real>0.5</real>"
        "<real>1</real></array><key>e</key><string>x&amp;y</string></dict></plist>");
    ASSERT_EQ(v.getType(), Variant::Type::MAP);
    const VariantMap& m = v.asMap();
    EXPECT_DOUBLE_EQ(m.at("a").asDouble(), 1.5);
    EXPECT_EQ(m.at("b").asInt(), 7);
    EXPECT_TRUE(m.at("c").asBool());
    EXPECT_EQ(m.at("d").asVector().size(), 2u);
    EXPECT_EQ(m.at("e").asString(), "x&y");
    // A key without a value makes the whole result null, not a map with that entry left out.
    EXPECT_TRUE(PropertyList::parse("<plist><dict><key>a</key></dict></plist>").isNull());
    EXPECT_TRUE(PropertyList::parse("not xml").isNull());
}

// The particle count is clamped before it becomes a whole number: a count past int's range is
// the most, not whatever the cast makes of it.
TEST(ParticleSystem, TheParticleCountOfAFileStaysWithinItsBounds) {
    // 3e9 is past int's range and 1e39 past float's as well. NaN compares false with every bound,
    // so a plain pair of comparisons would let it through; it has to become 0. Fractions within
    // the range are cut, not rounded: 12.7 gives 12.
    const struct {
        const char* written;
        int count;
    } cases[] = {
        {"<real>3e9</real>", 10000},     {"<real>-3e9</real>", 0},  {"<real>1e39</real>", 10000},
        {"<real>nan</real>", 0},         {"<real>12.7</real>", 12}, {"<integer>40</integer>", 40},
        {"<real>10000.5</real>", 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string plist =
            std::string("<plist><dict><key>maxParticles</key>") + c.written + "</dict></plist>";
        kovrat::ParticleSettings settings;
        // The list holds this one key only, so parsing must also succeed when the other settings
        // are absent.
        ASSERT_TRUE(kovrat::ParticleSystem::parseSettings(plist, settings));
        EXPECT_EQ(settings.maxParticles, c.count);
    }
}

TEST(ParticleSystem, FiniteSystemRemovesItselfWhenDone) {
    ktest::Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    for (const char* file : {"effect/effect_move.plist", "effect/pExploreBall.plist"}) {
        ParticleSystem* p = ParticleSystem::create(file);
        ASSERT_NE(p, nullptr) << file;
        p->setAutoRemoveOnFinish(true);
        scene->addChild(p);
        h.advance(0.1);
        EXPECT_GT(p->getParticleCount(), 0u) << file;
        h.advance(3.0);
        // The scene is asked, not p, because p may no longer exist once it has removed itself. An
        // empty scene also means the next file starts without leftovers.
        EXPECT_EQ(scene->getChildrenCount(), 0u) << file;
    }
}

// Removal on finish is switched on here too, but an endless emitter never finishes, so it must
// still be active and attached after five seconds.
TEST(ParticleSystem, EndlessSystemKeepsRunningAndMissingFileIsNull) {
    ktest::Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    ParticleSystem* p = ParticleSystem::create("effect/pSelected.plist");
    ASSERT_NE(p, nullptr);
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    h.advance(5.0);
    EXPECT_EQ(p->getParent(), scene);
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(ParticleSystem::create("effect/missing.plist"), nullptr);
    EXPECT_TRUE(h.logContains("effect/missing.plist"));
}

TEST(RenderTexture, SavesAJpegThatADecoderReadsBack) {
    ktest::Harness h(720, 960);
    Scene* scene = Scene::create();
    LayerColor* red = LayerColor::create(Color4B(220, 30, 30, 255), 720, 480);
    scene->addChild(red);
    h.runScene(scene);
    Extent2 size = Director::getInstance()->getVisibleSize();
    RenderTexture* rt =
        RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    ASSERT_NE(rt, nullptr);
    // Drawing goes to the texture only between begin and end, so the tree is drawn inside the pair
    // and the file saved after it.
    rt->begin();
    rt->drawTree(scene);
    rt->end();
    std::string written;
    ASSERT_TRUE(rt->saveToFile("score.jpg", RenderTexture::Format::JPEG, true,
                               [&](RenderTexture*, const std::string& path) { written = path; }));
    // No frame runs between saving and this check, so the callback must have been called before
    // saveToFile returned, with the full path and not just the name passed in.
    EXPECT_EQ(written, h.dataDir() + "score.jpg");
    SDL_Surface* img = IMG_Load(written.c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 720);
    EXPECT_EQ(img->h, 960);
    // The decoder chooses its own pixel layout. Converting to RGBA32 fixes the byte order in
    // memory as red, green, blue, alpha, which the lambda below relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    auto pixel = [&](int x, int y) {
        // Rows are pitch bytes apart, which can be more than width times 4 because of padding.
        const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    Color4B bottom = pixel(360, 900);  // the red half is the bottom one (y up in the scene)
    // Image rows count from the top: row 900 of 960 is scene height 60, inside the red layer's 0
    // to 480, while row 100 is height 860, above it. JPEG loses some detail, so the colours are
    // checked against limits, not for equality.
    Color4B top = pixel(360, 100);
    EXPECT_GT(bottom.r, 180);
    EXPECT_LT(bottom.g, 80);
    EXPECT_LT(top.r, 40);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(img);
}

TEST(RenderTexture, NoWritableDirectoryMeansNoFile) {
    ktest::Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    // Directories cannot be created under /proc, even by root, so the write fails whoever runs the
    // test. The failure must come back as false.
    FileUtils::getInstance()->setWritablePath("/proc/no-such-dir/");
    RenderTexture* rt = RenderTexture::create(100, 100);
    ASSERT_NE(rt, nullptr);
    EXPECT_FALSE(rt->saveToFile("score.jpg", RenderTexture::Format::JPEG));
}
