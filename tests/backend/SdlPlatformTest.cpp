// The SDL back end: event translation fed with made-up events, window sizing, and a window on
// SDL's dummy video driver (no real display, no sound device).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "BackendTestUtil.h"
#include "engine/backend/Renderer.h"
#include "engine/backend/sdl/SdlPlatform.h"

using kovrat::InputEvent;
using kovrat::SdlInputTranslator;
using kovrat::SdlPlatform;
using Kind = InputEvent::Kind;

namespace {

// Positions are in window points, as SDL reports them for the mouse; the translator turns them
// into pixels. The default `which` of 0 stands for a real mouse, as opposed to SDL_TOUCH_MOUSEID,
// which marks mouse events that SDL makes up from a finger.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}
// Carries no button state, so whether a motion counts as a hover or a drag has to come from the
// presses the translator saw before it.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}
// Unlike the mouse helpers, x and y are fractions of the window from 0 to 1, as in SDL's finger
// events. The default touch device of 1 differs from SDL_MOUSE_TOUCHID, which marks finger events
// that SDL makes up from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.touchId = touch;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
// The key code a US layout gives for the scan code (SDL's keymap needs a video driver).
SDL_Keycode usKey(SDL_Scancode code) {
    // SDL numbers the letter scan codes in one unbroken run and its letter key codes are
    // lower-case ASCII, so the offset is enough: SDL_SCANCODE_C is two past A and gives 'a' + 2 =
    // 'c'.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<SDL_Keycode>('a' + (code - SDL_SCANCODE_A));
    // Only keys whose key code is a character need a case here. For function keys, arrows and the
    // like, SDL defines the key code as the scan code with a marker bit set, which is what the
    // default branch computes. A new character key used in a test needs its own case, or it gets a
    // key code no layout sends.
    switch (code) {
        case SDL_SCANCODE_ESCAPE:
            return SDLK_ESCAPE;
        case SDL_SCANCODE_RETURN:
            return SDLK_RETURN;
        case SDL_SCANCODE_SPACE:
            return SDLK_SPACE;
        case SDL_SCANCODE_TAB:
            return SDLK_TAB;
        case SDL_SCANCODE_SLASH:
            return SDLK_SLASH;
        case SDL_SCANCODE_7:
            return SDLK_7;
        default:
            return SDL_SCANCODE_TO_KEYCODE(code);
    }
}
// Fills in both the scan code and the key code, since SDL reports both for a real press. A nonzero
// `repeat` marks the events SDL sends while a key is held down.
SDL_Event key(SDL_Scancode code, Uint8 repeat = 0, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = usKey(code);
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}
// For events where the type alone carries the meaning, such as SDL_QUIT and the app life-cycle
// events.
SDL_Event plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// What is compared for each translated event. Events without a position, such as keys and window
// changes, are expected to carry 0 for the touch id and both coordinates.
struct Expected {
    Kind kind;
    int touchId;
    float x, y;
};

// One translator lives through the whole list, so each row starts from the state the rows before
// it left: button held or not, in the background or not, focused or not, quit already reported or
// not. Inserting, removing or moving a row can change what later rows should give.
TEST(SdlInputTranslator, TurnsASessionOfEventsIntoTouchesAndAppEvents) {
    SdlInputTranslator t;
    // A high-DPI window: 360 x 640 points, 720 x 1280 pixels.
    t.setGeometry(360, 640, 720, 1280);
    // Mouse rows scale by pixels over points: 720 / 360 = 2, so the point (10, 20) becomes (20,
    // 40). Finger rows scale by the pixel size itself: (0.5, 0.25) becomes 0.5 * 720 = 360 and
    // 0.25 * 1280 = 320. An empty list means that the event must be swallowed.
    struct Step {
        SDL_Event event;
        std::vector<Expected> expected;
    } steps[] = {
        {mouseMotion(5, 5), {{Kind::MouseMoved, 0, 10, 10}}},  // no button held: hover
        {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT),
         {{Kind::SecondaryClick, 0, 20, 40}}},
        {mouseButton(SDL_MOUSEBUTTONUP, 10, 20, SDL_BUTTON_RIGHT), {}},
        {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_MIDDLE), {}},
        {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), {{Kind::TouchBegan, 0, 20, 40}}},
        {mouseMotion(15, 25), {{Kind::TouchMoved, 0, 30, 50}}},
        {mouseButton(SDL_MOUSEBUTTONDOWN, 15, 25, SDL_BUTTON_RIGHT), {}},  // while dragging
        {mouseMotion(16, 26, SDL_TOUCH_MOUSEID), {}},                      // SDL's copy of a finger
        {mouseButton(SDL_MOUSEBUTTONUP, 17, 27), {{Kind::TouchEnded, 0, 34, 54}}},
        {mouseButton(SDL_MOUSEBUTTONUP, 17, 27), {}},  // a release without a press
        {mouseMotion(18, 28), {{Kind::MouseMoved, 0, 36, 56}}},
        {finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), {{Kind::TouchBegan, 7, 360, 320}}},
        {finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), {{Kind::TouchMoved, 7, 360, 640}}},
        {finger(SDL_FINGERUP, 7, 1.0f, 1.0f), {{Kind::TouchEnded, 7, 720, 1280}}},
        {finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), {}},  // a copy of the mouse
        {key(SDL_SCANCODE_ESCAPE), {{Kind::KeyDown, 0, 0, 0}}},
        {key(SDL_SCANCODE_AC_BACK), {{Kind::Back, 0, 0, 0}}},
        {key(SDL_SCANCODE_AC_BACK, 1), {}},  // held down
        {key(SDL_SCANCODE_A), {{Kind::KeyDown, 0, 0, 0}}},
        {key(SDL_SCANCODE_CAPSLOCK), {}},  // no use to the game
        {window(SDL_WINDOWEVENT_SIZE_CHANGED), {{Kind::Resized, 0, 0, 0}}},
        {window(SDL_WINDOWEVENT_MINIMIZED), {{Kind::EnterBackground, 0, 0, 0}}},
        {window(SDL_WINDOWEVENT_HIDDEN), {}},  // already in the background
        {window(SDL_WINDOWEVENT_RESTORED), {{Kind::EnterForeground, 0, 0, 0}}},
        {window(SDL_WINDOWEVENT_SHOWN), {}},
        {mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1), {{Kind::TouchBegan, 0, 2, 2}}},
        {window(SDL_WINDOWEVENT_HIDDEN),
         {{Kind::TouchCancelled, 0, 0, 0}, {Kind::EnterBackground, 0, 0, 0}}},
        {mouseMotion(3, 3), {{Kind::MouseMoved, 0, 6, 6}}},  // the cancelled drag does not go on
        {plain(SDL_APP_DIDENTERFOREGROUND), {{Kind::EnterForeground, 0, 0, 0}}},
        {plain(SDL_APP_WILLENTERBACKGROUND), {{Kind::EnterBackground, 0, 0, 0}}},
        {window(SDL_WINDOWEVENT_FOCUS_GAINED), {}},  // a window starts with the keys
        {window(SDL_WINDOWEVENT_FOCUS_LOST), {{Kind::FocusLost, 0, 0, 0}}},
        {window(SDL_WINDOWEVENT_FOCUS_LOST), {}},
        {window(SDL_WINDOWEVENT_FOCUS_GAINED), {{Kind::FocusGained, 0, 0, 0}}},
        {window(SDL_WINDOWEVENT_CLOSE), {{Kind::Quit, 0, 0, 0}}},
        {plain(SDL_QUIT), {}},  // the close already said it
    };
    // Counts rows from 0 so that a failure message says which one broke.
    int index = 0;
    for (const Step& step : steps) {
        std::vector<InputEvent> out;
        // The return value must be the number of events produced. `out` is new for every step, so
        // its size has to agree as well.
        EXPECT_EQ(t.translate(step.event, out), static_cast<int>(step.expected.size()))
            << "step " << index;
        // Stops the test on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(out.size(), step.expected.size()) << "step " << index;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].kind, step.expected[i].kind) << "step " << index;
            EXPECT_EQ(out[i].touchId, step.expected[i].touchId) << "step " << index;
            EXPECT_FLOAT_EQ(out[i].x, step.expected[i].x) << "step " << index;
            EXPECT_FLOAT_EQ(out[i].y, step.expected[i].y) << "step " << index;
        }
        ++index;
    }
}

// The translator gets no geometry here, as a key press has no position to scale. The rows cover
// left and right modifiers giving the same flag, two modifiers combined, the keypad's Enter
// reading as Return, and a held key passed on with its repeat flag.
TEST(SdlInputTranslator, KeysKeepTheirMeaningModifiersAndRepeat) {
    SdlInputTranslator t;
    struct Case {
        SDL_Event event;
        kovrat::Key key;
        int mods;
        bool repeat;
    } cases[] = {
        {key(SDL_SCANCODE_ESCAPE), kovrat::Key::Escape, 0, false},
        {key(SDL_SCANCODE_RETURN), kovrat::Key::Return, 0, false},
        {key(SDL_SCANCODE_KP_ENTER), kovrat::Key::Return, 0, false},
        {key(SDL_SCANCODE_SPACE), kovrat::Key::Space, 0, false},
        {key(SDL_SCANCODE_TAB, 0, KMOD_LSHIFT), kovrat::Key::Tab, kovrat::KEYMOD_SHIFT, false},
        {key(SDL_SCANCODE_UP, 1), kovrat::Key::Up, 0, true},
        {key(SDL_SCANCODE_LEFT), kovrat::Key::Left, 0, false},
        {key(SDL_SCANCODE_Z, 0, KMOD_RCTRL), kovrat::keyOf('z'), kovrat::KEYMOD_CTRL, false},
        {key(SDL_SCANCODE_Q, 0, KMOD_LCTRL | KMOD_LSHIFT), kovrat::keyOf('q'),
         kovrat::KEYMOD_CTRL | kovrat::KEYMOD_SHIFT, false},
        {key(SDL_SCANCODE_RETURN, 0, KMOD_LALT), kovrat::Key::Return, kovrat::KEYMOD_ALT, false},
        {key(SDL_SCANCODE_SLASH, 0, KMOD_LSHIFT), kovrat::Key::Slash, kovrat::KEYMOD_SHIFT, false},
        {key(SDL_SCANCODE_F1), kovrat::Key::F1, 0, false},
        {key(SDL_SCANCODE_F11), kovrat::Key::F11, 0, false},
        {key(SDL_SCANCODE_7), kovrat::keyOf('7'), 0, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::vector<InputEvent> out;
        // Must be an ASSERT: the checks that follow read out[0], which does not exist if the key
        // was dropped.
        ASSERT_EQ(t.translate(c.event, out), 1) << "case " << index;
        EXPECT_EQ(out[0].kind, Kind::KeyDown) << "case " << index;
        EXPECT_EQ(out[0].key, c.key) << "case " << index;
        EXPECT_EQ(out[0].mods, c.mods) << "case " << index;
        EXPECT_EQ(out[0].repeat, c.repeat) << "case " << index;
        ++index;
    }
    // A layout where the key with the Q engraving sends 'a' gives 'a'.
    SDL_Event remapped = key(SDL_SCANCODE_Q);
    // Only the key code changes; the scan code still says Q. The expected 'a' therefore shows that
    // letters are taken from the player's layout and not from the key's position.
    remapped.key.keysym.sym = SDLK_a;
    std::vector<InputEvent> out;
    t.translate(remapped, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].key, kovrat::keyOf('a'));
}

// The size shrinks by whichever side is tighter and is cut to whole pixels. At 1920 x 1080 the
// height limits: 1080 * 720 / 1280 = 607.5, giving 607. At 600 x 2000 the width limits: 600 * 1280
// / 720 = 1066.7, giving 1066. A display with room to spare does not enlarge the window, and
// bounds of 0 x 0 leave the wanted size as it is.
TEST(SdlPlatform, WindowFitsTheDisplayKeepingItsShape) {
    struct Case {
        int wantW, wantH, boundsW, boundsH, w, h;
    } cases[] = {
        {720, 1280, 1920, 1080, 607, 1080}, {720, 1280, 1920, 1400, 720, 1280},
        {720, 1280, 600, 2000, 600, 1066},  {720, 1280, 1024, 768, 432, 768},
        {720, 1280, 0, 0, 720, 1280},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        SdlPlatform::fitToBounds(c.wantW, c.wantH, c.boundsW, c.boundsH, w, h);
        EXPECT_EQ(w, c.w) << c.boundsW << "x" << c.boundsH;
        EXPECT_EQ(h, c.h) << c.boundsW << "x" << c.boundsH;
    }
}

// Where the window opens: its client area and the window manager's frame wholly on one
// display, the last run's place kept where a display shows it, a size too large for the display
// made smaller in its own shape.
TEST(SdlPlatform, WindowOpensWhollyOnOneDisplay) {
    using P = SdlPlatform::Placement;
    using R = SdlPlatform::ScreenRect;
    // The `openbox` frame takes 20 pixels above the client area, 4 below and 1 on each side, so a
    // framed window needs 24 more in height and 2 more in width than its client area.
    const SdlPlatform::Frame none{}, openbox{20, 1, 4, 1};
    const std::vector<R> wide{{0, 0, 1920, 1080}}, portrait{{0, 0, 720, 1280}};
    // The second display begins at x = 1280, where the first ends, and has another size, so a
    // result shows which of the two was used for the limits.
    const std::vector<R> two{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    // The area starts at y = 32 and is 1080 - 32 = 1048 high. A framed client area can then be
    // 1048 - 24 = 1024 high and starts at 32 + 20 = 52.
    const std::vector<R> panel{{0, 32, 1920, 1048}};  // a top panel of 32 pixels
    // Positions and sizes are those of the client area, without the frame. With `hasPosition`
    // false the window is centred, frame included: on the wide display a 594 wide client area
    // starts at (1920 - 594 - 2) / 2 + 1 = 663. A kept position moves only as far as the frame
    // needs: on the 720 wide display a 600 wide window goes no further right than 720 - 1 - 600 =
    // 119.
    struct Case {
        const char* what;
        P wanted;
        bool hasPosition;
        SdlPlatform::Frame frame;
        std::vector<R> displays;
        P expected;
    } cases[] = {
        {"first run, no frame", {0, 0, 720, 1280}, false, none, wide, {656, 0, 607, 1080}},
        {"first run, framed", {0, 0, 720, 1280}, false, openbox, wide, {663, 20, 594, 1056}},
        {"first run under a panel", {0, 0, 720, 1280}, false, openbox, panel, {672, 52, 576, 1024}},
        {"kept where it was", {300, 100, 600, 800}, true, openbox, wide, {300, 100, 600, 800}},
        {"kept at the edge the frame allows",
         {1, 20, 600, 800},
         true,
         openbox,
         wide,
         {1, 20, 600, 800}},
        {"the frame's top off screen",
         {300, 5, 600, 800},
         true,
         openbox,
         wide,
         {300, 20, 600, 800}},
        {"saved on a 1280 x 1024 screen, opened on a 720 x 1280 one",
         {600, 100, 600, 900},
         true,
         openbox,
         portrait,
         {119, 100, 600, 900}},
        {"too wide for the screen it opens on",
         {600, 100, 1000, 900},
         true,
         openbox,
         portrait,
         {1, 100, 718, 646}},
        {"on the second display", {1500, 50, 600, 800}, true, openbox, two, {1500, 50, 600, 800}},
        {"mostly on the second display, hanging over the first",
         {1200, 50, 600, 800},
         true,
         openbox,
         two,
         {1281, 50, 600, 800}},
        {"off every display",
         {-20000, -20000, 600, 800},
         true,
         openbox,
         wide,
         {660, 148, 600, 800}},
        {"no display known", {5, 6, 700, 800}, true, openbox, {}, {5, 6, 700, 800}},
    };
    // Two rows are worth tracing before changing the rules. The 1000 x 900 window gets the 720 - 2
    // = 718 pixels that fit, and 900 * 718 / 1000 cuts to 646. The window at x = 1200 has 80 of
    // its 600 columns on the first display and 520 on the second, so it moves to the second, at
    // 1280 + 1 = 1281.
    for (const Case& c : cases) {
        const P p = SdlPlatform::placeOnDisplays(c.wanted, c.hasPosition, c.frame, c.displays);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
        EXPECT_EQ(p.width, c.expected.width) << c.what;
        EXPECT_EQ(p.height, c.expected.height) << c.what;
    }
}

// `kind` is an output written for a known name. Each name is tried while `kind` holds a different
// value, so "auto" comes after "accelerated" to make its effect visible. An unknown name returns
// false, and `kind` still holds Auto from the call before.
TEST(SdlPlatform, RendererKindByName) {
    SdlPlatform::RendererKind kind = SdlPlatform::RendererKind::Auto;
    EXPECT_TRUE(SdlPlatform::parseRendererKind("software", kind));
    EXPECT_EQ(kind, SdlPlatform::RendererKind::Software);
    EXPECT_TRUE(SdlPlatform::parseRendererKind("accelerated", kind));
    EXPECT_EQ(kind, SdlPlatform::RendererKind::Accelerated);
    EXPECT_TRUE(SdlPlatform::parseRendererKind("auto", kind));
    EXPECT_EQ(kind, SdlPlatform::RendererKind::Auto);
    EXPECT_FALSE(SdlPlatform::parseRendererKind("opengl", kind));
    EXPECT_EQ(kind, SdlPlatform::RendererKind::Auto);
}

// What auto turns down: OpenGL drawn on the CPU, by the renderer strings drivers report.
TEST(SdlPlatform, SoftwareOpenGlIsToldFromAGpuByItsRendererString) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // The telling words may stand anywhere in the string, as in "Mesa X11 swrast". The mention of
    // LLVM alone must not count: the Radeon row contains "LLVM 15.0.6" just as the llvmpipe row
    // does, yet it is a GPU.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"GDI Generic", true},
        {"Microsoft Basic Render Driver", true},
        {"Apple Software Renderer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"Mali-G78", false},
        {"", false},  // not OpenGL: nothing to turn down
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlPlatform::isSoftwareRasteriser(c.renderer), c.software) << c.renderer;
    }
}

// CTest runs these with SDL_VIDEODRIVER=dummy; run by hand, the hint below does the same.
class SdlWindowTest : public ::testing::Test {
protected:
    // Set at normal priority, this gives way to an SDL_VIDEODRIVER already in the environment. It
    // has to come before the video subsystem starts, since SDL picks its driver then.
    void SetUp() override { SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy"); }
    // Also lifts the override that one of the tests puts on the same hint, which would otherwise
    // make every later window in this process fail.
    void TearDown() override { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }
};

TEST_F(SdlWindowTest, WithoutADisplayCreateViewFailsWithOneLine) {
    // Override priority is needed because a plain hint loses to the SDL_VIDEODRIVER that CTest
    // sets, and the window would then open after all.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    kovrat_test::LogCapture log;
    SdlPlatform p;
    EXPECT_FALSE(p.createView("Kovrat", 720, 1280));
    EXPECT_FALSE(p.hasView());
    EXPECT_EQ(p.getRenderer(), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with a start of 0 can match only at the beginning, so this is a "starts with" test.
    // What follows the prefix is left open.
    EXPECT_EQ(log.lines()[0].rfind("SDL: cannot open a window: ", 0), 0u) << log.lines()[0];
    std::vector<InputEvent> out;
    // Polling and waiting must stay harmless after a failed createView: they yield no events, and
    // the audio object is still handed out.
    p.pollEvents(out);
    p.waitEvents(0.01);
    EXPECT_TRUE(out.empty());
    EXPECT_NE(p.getAudio(), nullptr);
}

TEST_F(SdlWindowTest, DummyWindowDrawsAndHandsOutQueuedEventsInOrder) {
    SdlPlatform::Options options;
    // Asked for by name, so that isSoftware() has one known answer whatever the machine offers.
    options.renderer = SdlPlatform::RendererKind::Software;
    SdlPlatform p(options);
    ASSERT_TRUE(p.createView("Kovrat", 720, 1280));
    EXPECT_TRUE(p.isSoftware());
    int w = 0, h = 0;
    p.getViewSize(w, h);
    // The window may come out smaller than the 720 x 1280 asked for if the display is lower than
    // that. The test therefore compares with the usable height and with the shape, allowing 0.01
    // for sizes cut to whole pixels.
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    EXPECT_LE(h, usable.h);
    EXPECT_NEAR(static_cast<double>(w) / h, 720.0 / 1280.0, 0.01);
    EXPECT_EQ(p.getRenderer()->viewHeight(), static_cast<float>(h));

    // The pixel has to be read before present(), as SDL does not promise what the back buffer
    // holds afterwards. Three different channel values make swapped channels show up.
    p.getRenderer()->clear({9, 8, 7, 255});
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(p.getRenderer()->readPixels(1, 1, rgba));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{9, 8, 7, 255}));
    p.present();

    std::vector<InputEvent> out;
    p.pollEvents(out);  // whatever the window's creation posted
    // Drops the events of the window's creation, whose number is not fixed, so that the count of 3
    // below covers only what the test pushes.
    out.clear();
    SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, 3, 4);
    SDL_Event esc = key(SDL_SCANCODE_ESCAPE);
    SDL_Event quit = plain(SDL_QUIT);
    // SDL_PushEvent copies the event and returns 1 when it was queued; 0 would mean that a filter
    // dropped it.
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&esc), 1);
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    p.waitEvents(1.0);  // takes the first off the queue; the next poll must still see it first
    p.pollEvents(out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, Kind::TouchBegan);
    EXPECT_FLOAT_EQ(out[0].x, 3.0f);
    EXPECT_EQ(out[1].kind, Kind::KeyDown);
    EXPECT_EQ(out[1].key, kovrat::Key::Escape);
    EXPECT_EQ(out[2].kind, Kind::Quit);

    // Only checks that the clock moved on, not that the full 20 ms went by, so a slightly early
    // wake-up does not fail the test.
    const double t0 = p.now();
    p.waitEvents(0.02);  // nothing queued: sleeps until the timeout
    EXPECT_GT(p.now(), t0);
}

// A layout framed in a window of another shape is drawn in a viewport of its own; SDL maps each
// finger into the renderer's viewport, so after a frame a touch must still be where it landed on
// the window.
TEST_F(SdlWindowTest, ATouchAfterAFramedFrameIsWhereItLandedOnTheWindow) {
    SdlPlatform::Options options;
    options.renderer = SdlPlatform::RendererKind::Software;
    SdlPlatform p(options);
    ASSERT_TRUE(p.createView("Kovrat", 400, 600));
    int w = 0, h = 0;
    p.getViewSize(w, h);
    kovrat::Renderer* r = p.getRenderer();
    // Runs once with a kept frame and once without, as the touch position must not depend on which
    // way the frame was drawn. The viewport is set anew in each round.
    for (bool keep : {true, false}) {
        r->beginFrame(keep);
        // Off centre horizontally and half the window's size, so that a position measured in the
        // viewport differs from one measured in the window. For a 400 x 600 window the viewport is
        // 200 x 300 at (50, 150), while the touch must arrive at (200, 150).
        r->setViewport(w / 8, h / 4, w / 2, h / 2);
        r->clear({1, 2, 3, 255});
        r->endFrame();
        p.present();
        std::vector<InputEvent> out;
        // Empties the queue after the frame, so that the single event expected below is the
        // finger.
        p.pollEvents(out);
        out.clear();
        SDL_Event down = finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f);
        ASSERT_EQ(SDL_PushEvent(&down), 1);
        p.pollEvents(out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, Kind::TouchBegan);
        EXPECT_NEAR(out[0].x, 0.5f * static_cast<float>(w), 1.0f) << "kept frame: " << keep;
        EXPECT_NEAR(out[0].y, 0.25f * static_cast<float>(h), 1.0f) << "kept frame: " << keep;
    }
}

// A size asked for that no display could show opens at the display's size, keeping its shape,
// with one line that says so: a window of 16384 x 16384 took 3 GB before its first frame.
TEST_F(SdlWindowTest, AWindowLargerThanTheDisplayOpensAtTheDisplaysSize) {
    SdlPlatform::Options options;
    options.renderer = SdlPlatform::RendererKind::Software;
    // These sizes take the place of the 720 x 1280 passed to createView, as the logged line shows
    // by naming them.
    options.widthPx = 16384;
    options.heightPx = 8192;
    kovrat_test::LogCapture log;
    SdlPlatform p(options);
    ASSERT_TRUE(p.createView("Kovrat", 720, 1280));
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    int w = 0, h = 0;
    p.getViewSize(w, h);
    EXPECT_EQ(w, display.w);
    // The shape asked for is 2 to 1, so with the width held to the display's the height is half of
    // it: a display 1024 wide gives 1024 x 512. This holds as long as the display is at least that
    // high.
    EXPECT_EQ(h, display.w / 2);
    EXPECT_EQ(log.count("SDL: a window of 16384 x 8192 is larger than the display of " +
                        std::to_string(display.w) + " x " + std::to_string(display.h) +
                        "; it opens at " + std::to_string(w) + " x " + std::to_string(h)),
              1);
}

TEST_F(SdlWindowTest, FullscreenKeysToggleTheWindowAndNeverReachTheGame) {
    SdlPlatform::Options options;
    options.renderer = SdlPlatform::RendererKind::Software;
    SdlPlatform p(options);
    ASSERT_TRUE(p.createView("Kovrat", 400, 600));
    std::vector<InputEvent> out;
    p.pollEvents(out);
    // Taken before any toggle, as the reference for the size that placement() must go on reporting
    // while the window is fullscreen.
    const SdlPlatform::Placement windowed = p.placement();
    EXPECT_FALSE(windowed.fullscreen);

    // The presses act on one window in turn, so `fullscreenAfter` depends on the rows above: F11
    // turns it on, its repeat changes nothing, Alt+Return turns it off, plain Return leaves it
    // off, right Alt+Return turns it on and F11 turns it off again.
    struct Press {
        SDL_Event event;
        bool fullscreenAfter;
        bool reachesTheGame;
    } presses[] = {
        {key(SDL_SCANCODE_F11), true, false},
        {key(SDL_SCANCODE_F11, 1), true, false},  // a held key does not flip it back
        {key(SDL_SCANCODE_RETURN, 0, KMOD_LALT), false, false},
        {key(SDL_SCANCODE_RETURN), false, true},  // plain Return is the game's
        {key(SDL_SCANCODE_RETURN, 0, KMOD_RALT), true, false},
        {key(SDL_SCANCODE_F11), false, false},
    };
    for (Press& press : presses) {
        SCOPED_TRACE(std::to_string(press.event.key.keysym.sym) + " mod " +
                     std::to_string(press.event.key.keysym.mod));
        out.clear();
        ASSERT_EQ(SDL_PushEvent(&press.event), 1);
        p.pollEvents(out);
        EXPECT_EQ(p.isFullscreen(), press.fullscreenAfter);
        bool keyDown = false;
        // Looks for key presses only, because switching to or from fullscreen may also bring
        // window events such as a resize, and those are allowed through.
        for (const InputEvent& e : out) keyDown = keyDown || e.kind == Kind::KeyDown;
        EXPECT_EQ(keyDown, press.reachesTheGame);
        // What a next run opens with: the window's own size, whatever fullscreen shows.
        SdlPlatform::Placement now = p.placement();
        EXPECT_EQ(now.fullscreen, press.fullscreenAfter);
        EXPECT_EQ(now.width, windowed.width);
        EXPECT_EQ(now.height, windowed.height);
    }
}

// Without typed text the input method's compose table is set aside for SDL's video set-up only:
// whatever the game starts afterwards (a browser, say) sees the player's own setting.
TEST_F(SdlWindowTest, TheComposeTableIsSetAsideOnlyWhileTheVideoStarts) {
    const char* const kVariable = "XCOMPOSEFILE";
    const char* before = std::getenv(kVariable);
    // A copy is needed: the pointer from getenv may no longer be valid once setenv or unsetenv has
    // changed the variable.
    const std::string saved = before ? before : "";
    // A variable that was unset must end up unset again and one with a value must get that value
    // back, so the two are kept apart by a null `own`.
    struct Case {
        const char* own;  // null: unset
        bool typedText;
    } cases[] = {{nullptr, false},
                 {"/home/player/.XCompose", false},
                 {"", false},
                 {"/home/player/.XCompose", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.own ? c.own : "(unset)") + (c.typedText ? ", typed text" : ""));
        if (c.own) {
            setenv(kVariable, c.own, 1);
        } else {
            unsetenv(kVariable);
        }
        SdlPlatform::Options options;
        options.renderer = SdlPlatform::RendererKind::Software;
        options.typedText = c.typedText;
        {
            // The inner block ends the platform's life in every round, so each case goes through a
            // video set-up of its own.
            SdlPlatform p(options);
            ASSERT_TRUE(p.createView("Kovrat", 400, 600));
            // Read while the platform is still alive, so the player's value has to be back by the
            // time createView returns; putting it back in the destructor would be too late.
            const char* now = std::getenv(kVariable);
            if (c.own) {
                // Comes first because EXPECT_STREQ alone would not say clearly that the variable
                // had been removed.
                ASSERT_NE(now, nullptr);
                EXPECT_STREQ(now, c.own);
            } else {
                EXPECT_EQ(now, nullptr) << now;
            }
        }
        // The video set-up runs again for the next window, and sets the table aside again.
    }
    // Puts the process's own setting back, since the environment is shared with every test that
    // runs after this one.
    if (before) {
        setenv(kVariable, saved.c_str(), 1);
    } else {
        unsetenv(kVariable);
    }
}

TEST_F(SdlWindowTest, ARememberedPlaceOffEveryDisplayIsNotUsed) {
    // isOnSomeDisplay is called here without any SdlPlatform, so the test starts the video
    // subsystem itself to have displays to ask about. SDL counts these starts, and the
    // SDL_QuitSubSystem at the end balances this one.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    EXPECT_TRUE(SdlPlatform::isOnSomeDisplay(bounds.x, bounds.y, 400, 600));
    // Hanging off an edge, with enough left inside to grab it.
    EXPECT_TRUE(SdlPlatform::isOnSomeDisplay(bounds.x + bounds.w - 60, bounds.y, 400, 600));
    // With 60 columns left on the display, as above, the place still counts; with 10 it does not.
    // The smallest width accepted lies somewhere between the two.
    EXPECT_FALSE(SdlPlatform::isOnSomeDisplay(bounds.x + bounds.w - 10, bounds.y, 400, 600));
    EXPECT_FALSE(SdlPlatform::isOnSomeDisplay(-20000, -20000, 400, 600));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SdlAudio, WithoutASoundDeviceStaysSilentAfterOneLine) {
    // A driver that does not exist: SDL fails before any device is opened.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    kovrat_test::LogCapture log;
    {
        // The scope ends the audio object before the log is counted, so a line written by its
        // destructor would count too.
        kovrat::SdlAudio audio;
        EXPECT_FALSE(audio.isMusicPlaying());  // asking opens nothing
        EXPECT_TRUE(log.lines().empty());
        // The first sound is what makes the device open and fail. The calls after it must return
        // false or do nothing without trying out loud again, which is why a single line is
        // expected at the end.
        EXPECT_FALSE(audio.playEffect("/res/a.ogg", false, 1.0f, 0.0f, 1.0f));
        EXPECT_FALSE(audio.playEffect("/res/a.ogg", true, 1.0f, 0.5f, 0.5f));
        EXPECT_FALSE(audio.playMusic("/res/bg.ogg", true));
        audio.pauseMusic();
        audio.resumeMusic();
        EXPECT_FALSE(audio.isMusicPlaying());
    }
    // Without this reset the override would stay for the tests below, which need a device that
    // opens.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Audio: no sound device: ", 0), 0u) << log.lines()[0];
}

// A short silent WAV: 16-bit mono at 22050 Hz.
std::string silentWav(uint32_t samples) {
    // Writes the lowest byte first, the order WAV files use whatever the machine's own is: 22050
    // is 0x5622 and goes out as 22 56 00 00.
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    std::string out = "RIFF";
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the format
    // chunk with its header, 8 for the data header, and 2 per sample. For 2205 samples, a tenth of
    // a second, that is 36 + 4410 = 4446.
    le(out, 36 + samples * 2, 4);
    out += "WAVEfmt ";
    le(out, 16, 4);
    le(out, 1, 2);  // PCM
    le(out, 1, 2);  // mono
    le(out, 22050, 4);
    // Bytes per second, 22050 samples of 2 bytes, followed by the 2 bytes of one frame and the 16
    // bits of one sample. These fields must agree with each other if the format changes.
    le(out, 44100, 4);
    le(out, 2, 2);
    le(out, 16, 2);
    out += "data";
    le(out, samples * 2, 4);
    out += std::string(samples * 2, '\0');
    return out;
}

TEST(SdlAudio, SoundsAreReadOnlyFromRegularFiles) {
    kovrat_test::ScratchDir dir;
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // any sound is loaded from it.
    std::ofstream(dir / "click.wav", std::ios::binary) << silentWav(2205);
    ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    // A directory with a sound's name: the type of the entry has to decide, not its ending.
    std::filesystem::create_directories(dir / "folder.wav");
    kovrat_test::LogCapture log;
    kovrat::SdlAudio audio;
    // A FIFO would block the decoder's own open for ever; it is refused at once.
    for (const char* name : {"fifo.wav", "folder.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        log.clear();
        EXPECT_FALSE(audio.playEffect(path, false, 1.0f, 0.0f, 1.0f));
        EXPECT_FALSE(audio.playMusic(path, true));
        // Two equal lines, one from the effect and one from the music: each call reports the
        // refusal on its own.
        EXPECT_EQ(log.lines(), std::vector<std::string>(
                                   2, "Audio: cannot load " + path + ": not a regular file"));
    }
    log.clear();
    EXPECT_TRUE(audio.playEffect(dir / "click.wav", false, 1.0f, 0.0f, 1.0f));
    // Looped, because the clip lasts only a tenth of a second and could otherwise have ended
    // before isMusicPlaying() is asked.
    EXPECT_TRUE(audio.playMusic(dir / "click.wav", true));
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

TEST(SdlAudio, WhatIsNoWaveFileIsRefusedWithOneLineAndTheRestPlay) {
    kovrat_test::ScratchDir dir;
    std::ofstream(dir / "tune.ogg", std::ios::binary) << "OggS not really";
    // Cuts the header after 20 bytes, right behind the length of the format chunk, so that none of
    // the promised 16 bytes of format follow.
    std::ofstream(dir / "short.wav", std::ios::binary) << silentWav(0).substr(0, 20);
    // A complete 44-byte header whose data chunk has length 0, which makes it a valid file, unlike
    // the two above.
    std::ofstream(dir / "empty.wav", std::ios::binary) << silentWav(0);
    std::ofstream(dir / "click.wav", std::ios::binary) << silentWav(2205);
    kovrat_test::LogCapture log;
    kovrat::SdlAudio audio;
    for (const char* name : {"tune.ogg", "short.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        log.clear();
        // Asked twice, decoded (and complained about) once.
        EXPECT_FALSE(audio.playEffect(path, false, 1.0f, 0.0f, 1.0f));
        EXPECT_FALSE(audio.playEffect(path, false, 1.0f, 0.0f, 1.0f));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("Audio: cannot load " + path + ": ", 0), 0u)
            << log.lines()[0];
        // Placed after the log is checked, so whatever this call logs does not disturb the count
        // of one.
        EXPECT_FALSE(audio.playMusic(path, false));
        EXPECT_FALSE(audio.isMusicPlaying());
    }
    log.clear();
    // A file without samples loads, and plays nothing.
    EXPECT_FALSE(audio.playEffect(dir / "empty.wav", false, 1.0f, 0.0f, 1.0f));
    // All sixteen voices busy: a new sound still plays, in place of the oldest.
    for (int i = 0; i < kovrat::SdlAudio::kVoices + 2; ++i) {
        // The sounds loop, so no voice falls free by itself and the last two calls have to take
        // over busy ones.
        EXPECT_TRUE(audio.playEffect(dir / "click.wav", true, 1.0f, -0.5f, 0.5f)) << i;
    }
    // Music starts although every voice is taken, so it does not need one of the effects' voices.
    EXPECT_TRUE(audio.playMusic(dir / "click.wav", false));
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    // No check of isMusicPlaying() follows: the clip is not looped and may have reached its end by
    // then.
    audio.resumeMusic();
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

}  // namespace
