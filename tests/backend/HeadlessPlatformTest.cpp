// The headless back end's clock, input queue, frame count, screenshot and recorded sound, and the
// engine's mapping between design points and its pixels.
#include <gtest/gtest.h>

#include "BackendTestUtil.h"
#include "engine/backend/Renderer.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/runtime/Director.h"
#include "support/Harness.h"

using kovrat::Color4B;
using kovrat::HeadlessPlatform;
using kovrat::InputEvent;

namespace {

// The wait asks for 5 seconds and the clock still reads 0 afterwards: a wait is only recorded, as
// a count and the last timeout, so tests can idle without time passing.
TEST(HeadlessPlatform, ClockMovesOnlyWhenAdvanced) {
    HeadlessPlatform p;
    EXPECT_EQ(p.now(), 0.0);
    p.waitEvents(5.0);
    EXPECT_EQ(p.now(), 0.0);
    EXPECT_EQ(p.waitCalls(), 1);
    EXPECT_EQ(p.lastWaitTimeout(), 5.0);
    p.advanceClock(1.0 / 60.0);
    p.advanceClock(0.5);
    // 1/60 has no exact binary form, so the sum is compared within a few rounding steps, while the
    // untouched 0 above is compared exactly.
    EXPECT_DOUBLE_EQ(p.now(), 0.5 + 1.0 / 60.0);
}

TEST(HeadlessPlatform, EventsComeOutOnceInOrder) {
    HeadlessPlatform p;
    p.pushTouch(InputEvent::Kind::TouchBegan, 10, 20, 3);
    p.pushTouch(InputEvent::Kind::TouchMoved, 11, 21, 3);
    InputEvent back;
    back.kind = InputEvent::Kind::Back;
    p.pushEvent(back);

    std::vector<InputEvent> out(1);  // appended after what is already there
    p.pollEvents(out);
    // One element was there and three were pushed, so 1 + 3 = 4. The assertion stops the test
    // before out[3] could be read past the end.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].kind, InputEvent::Kind::TouchBegan);
    EXPECT_EQ(out[1].touchId, 3);
    EXPECT_EQ(out[1].x, 10.0f);
    EXPECT_EQ(out[2].kind, InputEvent::Kind::TouchMoved);
    EXPECT_EQ(out[2].y, 21.0f);
    EXPECT_EQ(out[3].kind, InputEvent::Kind::Back);

    // Polling appends, so without this the four old elements would hide whether the second poll
    // delivered anything.
    out.clear();
    p.pollEvents(out);
    EXPECT_TRUE(out.empty());
}

TEST(HeadlessPlatform, ViewIsMadeAgainOnlyForAnotherSize) {
    HeadlessPlatform p;
    EXPECT_FALSE(p.hasView());
    EXPECT_EQ(p.getRenderer(), nullptr);
    {
        // The capture lives only for the refused call, so the single line counted is the one about
        // the width of 0.
        kovrat_test::LogCapture log;
        EXPECT_FALSE(p.createView("bad", 0, 10));
        EXPECT_EQ(log.lines().size(), 1u);
    }
    ASSERT_TRUE(p.createView("t", 30, 20));
    int w = 0, h = 0;
    p.getViewSize(w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    kovrat::Renderer* first = p.getRenderer();
    EXPECT_EQ(first->unitsToPixels(), 1.0f);
    EXPECT_EQ(first->viewHeight(), 20.0f);
    // This colour marks the surface: if the second call with the same size made a new one, the
    // mark read back at (29, 19), the last pixel of 30 x 20, would be lost.
    first->clear({1, 2, 3, 255});
    ASSERT_TRUE(p.createView("t", 30, 20));
    EXPECT_EQ(p.getRenderer(), first);
    EXPECT_EQ(p.pixelAt(29, 19), Color4B(1, 2, 3, 255));
    EXPECT_EQ(p.pixelAt(30, 0), Color4B());  // outside

    // From here the renderer is fetched from the platform again, because a view of another size
    // need not keep the one held in first.
    ASSERT_TRUE(p.createView("t", 12, 40));
    p.getViewSize(w, h);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(p.surface()->w, 12);
    EXPECT_EQ(p.getRenderer()->viewHeight(), 40.0f);
}

TEST(HeadlessPlatform, PresentCountsFramesAndScreenshotIsThePng) {
    HeadlessPlatform p;
    EXPECT_FALSE(p.saveScreenshot("/nonexistent/a.png"));  // no view yet
    ASSERT_TRUE(p.createView("t", 24, 16));
    p.getRenderer()->clear({10, 200, 30, 255});
    p.present();
    p.present();
    EXPECT_EQ(p.presentedFrames(), 2);

    kovrat_test::ScratchDir dir;
    const std::string path = dir / "shot.png";
    ASSERT_TRUE(p.saveScreenshot(path));
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 24);
    EXPECT_EQ(back->h, 16);
    // The loader picks the surface format from the file. RGBA32 fixes the byte order to r, g, b,
    // a, which the reads below rely on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
    // The last pixel of 24 x 16: row 15, column 23, four bytes each. Rows are stepped by pitch
    // because they may be padded.
    const auto* px = static_cast<const uint8_t*>(rgba->pixels) + 15 * rgba->pitch + 23 * 4;
    EXPECT_EQ(Color4B(px[0], px[1], px[2], px[3]), Color4B(10, 200, 30, 255));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(back);
}

TEST(HeadlessEngine, DesignPointsAndPixelsMapBothWaysAlsoAfterAResize) {
    ktest::Harness h(360, 640);
    kovrat::Director* d = kovrat::Director::getInstance();
    // Each case below gives a scale of 0.5, the smaller of w / 720 and h / 1280. At 720 x 640 the
    // layout is 360 wide, which leaves (720 - 360) / 2 = 180 on the left; at 360 x 1280 it is 640
    // high, which leaves 320 below, so design y 0 lands at 1280 - 320 = 960.
    d->setDesignResolutionSize(720, 1280, kovrat::ResolutionPolicy::FIXED_WIDTH);
    struct Case {
        int w, h;
        float x, y;  // where the design point (0, 0) lands
    } cases[] = {
        {360, 640, 0, 640},
        {720, 640, 180, 640},  // wider: the layout is centred between bars left and right
        {360, 1280, 0, 960},   // taller: bars above and below
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(h.platform().createView("Kovrat", c.w, c.h));
        InputEvent resized;
        resized.kind = InputEvent::Kind::Resized;
        // The view already has its new size when the event is queued; the frame run next lets the
        // engine take it up before the mapping is checked.
        h.platform().pushEvent(resized);
        h.frames(1);
        float x = 0, y = 0;
        kovrat::HeadlessEngine::designToPixels(kovrat::Point2(0, 0), x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(y, c.y) << c.w << "x" << c.h;
        for (kovrat::Point2 p :
             {kovrat::Point2(0, 0), kovrat::Point2(360, 640), kovrat::Point2(719, 1279)}) {
            kovrat::HeadlessEngine::designToPixels(p, x, y);
            // The way back must undo both scale and bar offset; the tolerance covers float
            // rounding.
            kovrat::Point2 back = d->pixelsToDesign(x, y);
            EXPECT_NEAR(back.x, p.x, 1e-3) << c.w << "x" << c.h;
            EXPECT_NEAR(back.y, p.y, 1e-3) << c.w << "x" << c.h;
        }
    }
}

TEST(HeadlessAudio, RecordsEffectsAndFollowsTheMusic) {
    HeadlessPlatform p;
    ASSERT_NE(p.getAudio(), nullptr);
    kovrat::AudioDevice* device = p.getAudio();
    EXPECT_TRUE(device->playEffect("/res/a.ogg", false, 1.0f, -0.5f, 0.25f));
    EXPECT_TRUE(device->playEffect("/res/b.ogg", true, 1.0f, 0.0f, 1.0f));
    // An empty path is refused and leaves no record, hence two entries below after three calls.
    EXPECT_FALSE(device->playEffect("", false, 1.0f, 0.0f, 1.0f));
    kovrat::HeadlessAudio& audio = p.audio();
    EXPECT_EQ(audio.playedEffects(), (std::vector<std::string>{"/res/a.ogg", "/res/b.ogg"}));
    ASSERT_EQ(audio.effectRequests().size(), 2u);
    EXPECT_EQ(audio.effectRequests()[0].pan, -0.5f);
    EXPECT_EQ(audio.effectRequests()[0].gain, 0.25f);
    EXPECT_TRUE(audio.effectRequests()[1].loop);

    EXPECT_FALSE(device->isMusicPlaying());
    device->resumeMusic();  // nothing to resume yet
    EXPECT_FALSE(device->isMusicPlaying());
    EXPECT_TRUE(device->playMusic("/res/bg.ogg", true));
    EXPECT_TRUE(device->isMusicPlaying());
    EXPECT_TRUE(audio.isMusicLooping());
    device->pauseMusic();
    EXPECT_FALSE(device->isMusicPlaying());
    device->resumeMusic();
    EXPECT_TRUE(device->isMusicPlaying());
    // Pausing and resuming keep the track, so its name is still known here.
    EXPECT_EQ(audio.currentMusic(), "/res/bg.ogg");

    // Clearing empties the lists of what was played but leaves the playing state alone, so music
    // goes on.
    audio.clearRecord();
    EXPECT_TRUE(audio.playedEffects().empty());
    EXPECT_TRUE(audio.playedMusic().empty());
    EXPECT_TRUE(device->isMusicPlaying());
}

}  // namespace
