// The platform bridge inside a real Java VM with JNI checking: requests reach the recording host
// class with the right methods and arguments, and the host's answers come in through the
// exported native methods of the game's shared library, called from Java. Anything the JNI
// checker prints fails the test that caused it.
#include <gtest/gtest.h>
#include <jni.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/JniHelper.h"
#include "platform/AndroidPlatformHelper.h"
#include "platform/HostCalls.h"
#include "platform/PlatformHelper.h"
#include "support/CheckedJavaVm.h"
#include "support/LogCapture.h"

using kovrat::JniHelper;
using ktest::LogCapture;
using ScoreList = PlatformHelper::ScoreList;

namespace {

// Class paths here use slashes, the form FindClass expects. The package part of this one is a
// macro joined to the literal at compile time.
const char* const kHost = KOVRAT_HOST_PACKAGE "/PlatformHelper";
const char* const kDriver = "org/kovrat/test/HostDriver";

// Describes and clears a pending Java exception as a test failure.
void failOnException(JNIEnv* env, const std::string& what) {
    // The early return makes this cheap to call after each JNI step. With an exception pending,
    // most JNI functions may not be called, so it is printed and cleared before anything else
    // runs. ADD_FAILURE is not fatal: the test is marked failed and goes on.
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << what << " threw";
}

// The arguments travel on through the C varargs of CallStaticVoidMethod, where nothing converts
// them, so each must already have the exact JNI type the signature names. That is why callers cast
// to jstring, jint or jboolean: an uncast JString would be deduced as the JString object itself.
template <typename... Args>
void callStaticVoid(JNIEnv* env, const char* classPath, const char* name, const char* signature,
                    Args... args) {
    jclass cls = env->FindClass(classPath);
    failOnException(env, classPath);
    // A fatal assertion returns from this helper only. The calling test continues unless it checks
    // for the failure itself.
    ASSERT_NE(cls, nullptr) << classPath;
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    // A failed lookup leaves a NoSuchMethodError pending, so it is cleared before the assertion
    // below reports the null method.
    failOnException(env, name);
    ASSERT_NE(method, nullptr) << name << signature;
    env->CallStaticVoidMethod(cls, method, args...);
    failOnException(env, std::string(classPath) + "." + name);
    // The test thread does not return to Java between calls, so local references are not released
    // for it and have to be deleted by hand.
    env->DeleteLocalRef(cls);
}

// A local Java string for the duration of a statement, or null for a null text.
class JString {
public:
    // A null pointer stays a Java null, while an empty text is converted like any other, so tests
    // can deliver the two separately.
    JString(JNIEnv* env, const char* text)
        : env_(env), s_(text ? JniHelper::string2jstring(env, text) : nullptr) {}
    ~JString() {
        if (s_) env_->DeleteLocalRef(s_);
    }
    // The object keeps ownership of the reference. The jstring handed out here is valid only while
    // the JString lives, so it must not be kept past that scope.
    operator jstring() const { return s_; }

private:
    JNIEnv* env_;
    jstring s_;
};

// Starts the one VM of this process before the first test runs. It is shared by all tests, because
// a process cannot be counted on to create a second one, so state left on the Java side carries
// over from test to test.
class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        ASSERT_EQ(ktest::createCheckedJavaVm(KOVRAT_TEST_CLASSES, &vm, &env), JNI_OK);
        // As an application does: Java loads the library, whose JNI_OnLoad hands over the VM.
        JString library(env, KOVRAT_HOST_LIBRARY);
        callStaticVoid(env, kDriver, "load", "(Ljava/lang/String;)V",
                       static_cast<jstring>(library));
        // Shows that loading the library left the very VM created above in JniHelper. The fixture
        // depends on this, since it gets its JNIEnv through JniHelper.
        ASSERT_EQ(JniHelper::getJavaVM(), vm);
    }
};

// Initialised before main, so the environment is registered before the tests start. GoogleTest
// takes ownership of the object, and nothing here may delete it.
const ::testing::Environment* const gJavaVm =
    ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

// Splits at newlines. A newline at the end adds no empty entry, and an empty text gives an empty
// vector, which is how "no calls" looks: "a\nb\n" gives two entries, "" gives none.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// All three values are strings, the score included, so expected scores are written as the text the
// platform service should store, such as "120".
PlatformHelper::ScoreEntry entry(const std::string& name, const std::string& id,
                                 const std::string& score) {
    return {{"Name", name}, {"Id", id}, {"Score", score}};
}

// Each test starts from reset host settings with the call record and the VM output drained, and
// ends by failing on a pending exception or on VM output. Tests talk to the host through the
// helpers below, which keep JNI references and exception checks out of the test bodies.
class PlatformJniTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This comes first because every helper called below works through env.
        env = JniHelper::getEnv();
        ASSERT_NE(env, nullptr);
        setHostClassPathForTesting("");
        hostSetDeviceId("");
        hostThrowFrom("", false);
        // The result is dropped on purpose: taking the calls empties the record, so the test sees
        // only its own. The VM output is drained next for the same reason.
        takeHostCalls();
        ktest::takeVmOutput();
    }
    void TearDown() override {
        setHostClassPathForTesting("");
        // The throwing setting lives in the Java class and would otherwise outlast the test that
        // made it.
        hostThrowFrom("", false);
        EXPECT_FALSE(env->ExceptionCheck());
        ktest::failOnVmOutput();
    }

    // The calls the recording host class saw since the last look, one "name(args)" each.
    std::vector<std::string> takeHostCalls() {
        // Goes straight to the recording class, so it also works while setHostClassPathForTesting
        // points the bridge somewhere else.
        jclass cls = env->FindClass(kHost);
        jmethodID take = env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
        jobject all = env->CallStaticObjectMethod(cls, take);
        failOnException(env, "takeCalls");
        std::string text = JniHelper::jstring2string(env, static_cast<jstring>(all));
        // Freed on every call, since some tests take the calls hundreds of times on one thread and
        // would pile up references.
        env->DeleteLocalRef(all);
        env->DeleteLocalRef(cls);
        return split(text);
    }
    void hostSetDeviceId(const char* id) {
        JString s(env, id);
        callStaticVoid(env, kHost, "setDeviceId", "(Ljava/lang/String;)V", static_cast<jstring>(s));
    }
    // Makes the host throw from the named method until the setting is changed. The flag selects an
    // exception whose logged text is expected to be just its class name.
    void hostThrowFrom(const char* method, bool withoutMessage) {
        JString s(env, method);
        callStaticVoid(env, kHost, "setThrowFrom", "(Ljava/lang/String;Z)V",
                       static_cast<jstring>(s), static_cast<jboolean>(withoutMessage));
    }

    // The three texts go to the Java driver rather than directly to the C++ service, so the
    // exported native method is entered from Java as on a phone. Any of them may be null.
    void deliverLogin(const char* a, const char* b, const char* c) {
        JString ja(env, a), jb(env, b), jc(env, c);
        callStaticVoid(env, kDriver, "receiveLogin",
                       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                       static_cast<jstring>(ja), static_cast<jstring>(jb),
                       static_cast<jstring>(jc));
    }
    void deliverCallback(int code, const char* text) {
        JString s(env, text);
        callStaticVoid(env, kDriver, "callback", "(ILjava/lang/String;)V", static_cast<jint>(code),
                       static_cast<jstring>(s));
    }
    void deliverScores(const char* json) {
        JString s(env, json);
        callStaticVoid(env, kDriver, "listScores", "(Ljava/lang/String;)V",
                       static_cast<jstring>(s));
    }

    // Belongs to the thread that ran SetUp. A JNIEnv is bound to its thread, so code on other
    // threads must not use this one.
    JNIEnv* env = nullptr;
};

// One request to the platform service, paired with the exact text the recording host should note
// for it.
struct Request {
    const char* what;
    std::function<void(PlatformHelper*)> make;
    const char* hostCall;  // null: no host call at all
};

const std::vector<Request>& requests() {
    // Shared by the test with a working host and the one without. Texts appear quoted in the
    // expected call and numbers bare. Malformed UTF-8 arrives as U+FFFD for each bad byte, so the
    // overlong pair C0 AF gives two of them and not a slash. The lowest int is written as
    // -2147483647 - 1 because 2147483648 does not fit an int literal.
    static const std::vector<Request> table = {
        {"vibration", [](PlatformHelper* p) { p->vibration(); }, "jniVibration()"},
        {"supportByViber", [](PlatformHelper* p) { p->supportByViber("+380 44 123"); },
         "jniCallViber(\"+380 44 123\")"},
        {"supportByCall", [](PlatformHelper* p) { p->supportByCall("112"); },
         "jniCallPhone(\"112\")"},
        {"loginFB", [](PlatformHelper* p) { p->loginFB(); }, "jniLoginFB()"},
        {"logoutFB", [](PlatformHelper* p) { p->logoutFB(); }, nullptr},
        {"inviteFriends", [](PlatformHelper* p) { p->inviteFriends("Come", "Play with me"); },
         "jniInviteFB(\"Come\", \"Play with me\")"},
        {"inviteFriends empty", [](PlatformHelper* p) { p->inviteFriends("", ""); },
         "jniInviteFB(\"\", \"\")"},
        {"postOnWall", [](PlatformHelper* p) { p->postOnWall("a", "b", "c", "d", "e", "f"); },
         nullptr},
        {"shareLinkOnWallFb",
         [](PlatformHelper* p) {
             p->shareLinkOnWallFb("Kovrat - Kovrat colors HD",
                                  "https://play.google.com/store/apps/details?id=org.kovrat.game");
         },
         "jniShareLinkOnWallFb(\"Kovrat - Kovrat colors HD\", "
         "\"https://play.google.com/store/apps/details?id=org.kovrat.game\")"},
        {"inviteMessenger", [](PlatformHelper* p) { p->inviteMessenger(); }, "jniInviteMessage()"},
        {"viewURL", [](PlatformHelper* p) { p->viewURL("market://details?id=org.kovrat.game"); },
         "jniViewUrl(\"market://details?id=org.kovrat.game\")"},
        {"viewURL beyond U+FFFF",
         [](PlatformHelper* p) {
             // The literal is split before the "e" because a hex escape takes every hex digit that
             // follows: \x9f and e together would be read as one escape, \x9fe. The last four
             // bytes are a single character, U+1F600, which Java holds as two UTF-16 units, yet
             // the host must note it as one.
             p->viewURL(
                 "Gr\xc3\xbc\xc3\x9f"
                 "e \xf0\x9f\x98\x80");
         },
         "jniViewUrl(\"GrU+00FCU+00DFe U+1F600\")"},
        {"viewURL stray byte", [](PlatformHelper* p) { p->viewURL("a\xff"); },
         "jniViewUrl(\"aU+FFFD\")"},
        {"viewURL overlong", [](PlatformHelper* p) { p->viewURL("\xc0\xaf"); },
         "jniViewUrl(\"U+FFFDU+FFFD\")"},
        {"fetchScores", [](PlatformHelper* p) { p->fetchScores(); }, "jniFetchScores()"},
        {"updateScore", [](PlatformHelper* p) { p->updateScore(120); }, "jniUpdateScore(120)"},
        {"updateScore lowest", [](PlatformHelper* p) { p->updateScore(-2147483647 - 1); },
         "jniUpdateScore(-2147483648)"},
        {"postPhotoFacebook", [](PlatformHelper* p) { p->postPhotoFacebook("/data/score.jpg"); },
         "jniPostPhotoFacebook(\"/data/score.jpg\")"},
        {"postPhotoFacebook failed picture", [](PlatformHelper* p) { p->postPhotoFacebook(""); },
         "jniPostPhotoFacebook(\"\")"},
        {"supportByViber cut at zero",
         [](PlatformHelper* p) {
             // The length 5 counts the zero byte: '1', '2', 0, '3', '4'. The literal is split
             // because \0 followed by 34 would be read as the single octal escape \034. The host
             // is expected to get only the part before the zero.
             p->supportByViber(
                 std::string("12\0"
                             "34",
                             5));
         },
         "jniCallViber(\"12\")"},
        {"getSerialNO", [](PlatformHelper* p) { p->getSerialNO(); }, "getDeviceID()"},
    };
    return table;
}

TEST_F(PlatformJniTest, WithAJavaVmTheInstanceIsThePhoneOneAndStaysTheSame) {
    PlatformHelper* p = PlatformHelper::getInstance();
    // The cast succeeds only for an AndroidPlatformHelper, so this tells which class getInstance
    // chose to create.
    EXPECT_NE(dynamic_cast<AndroidPlatformHelper*>(p), nullptr);
    EXPECT_EQ(PlatformHelper::getInstance(), p);
    EXPECT_EQ(PlatformHelper::s_platformhelper, p);
}

TEST_F(PlatformJniTest, EveryRequestReachesItsHostMethodWithItsArguments) {
    // Many rounds: a local reference left behind on this thread would overflow the checker's
    // limit and show in the VM's output.
    for (int round = 0; round < 40; ++round) {
        for (const Request& r : requests()) {
            LogCapture log;
            r.make(PlatformHelper::getInstance());
            // Taking the calls after each request also empties the record, so a call made late or
            // twice shows up at the request that caused it.
            std::vector<std::string> calls = takeHostCalls();
            if (r.hostCall) {
                // Fatal on purpose: the table has 21 requests and runs 40 times, so a lasting
                // mistake would otherwise be reported over and over.
                ASSERT_EQ(calls, std::vector<std::string>{r.hostCall}) << r.what;
            } else {
                // The streamed text is evaluated only when the assertion fails, so calls[0] is not
                // touched while the vector is empty.
                ASSERT_TRUE(calls.empty()) << r.what << ": " << calls[0];
            }
            // Of all requests only vibration writes a log line when the host answers normally. The
            // others must stay silent.
            std::vector<std::string> expectedLog;
            if (std::string(r.what) == "vibration")
                expectedLog = {"AndroidPlatformHelper::vibration"};
            ASSERT_EQ(log.lines(), expectedLog) << r.what;
        }
    }
}

TEST_F(PlatformJniTest, TheDeviceIdIsWhatTheHostReturnsAndNullIsEmpty) {
    // A host null and an empty text both have to come out as empty. The last case sends a
    // character beyond U+FFFF through Java and back, and its UTF-8 bytes must return unchanged.
    struct Case {
        const char* fromHost;
        std::string expected;
    } cases[] = {
        {"a1b2-c3", "a1b2-c3"},
        {"", ""},
        {nullptr, ""},
        {"Zo\xc3\xab \xf0\x9f\x98\x80", "Zo\xc3\xab \xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        hostSetDeviceId(c.fromHost);
        LogCapture log;
        EXPECT_EQ(PlatformHelper::getInstance()->getSerialNO(), c.expected);
        EXPECT_EQ(serialNOJNI(), c.expected);
        EXPECT_TRUE(log.lines().empty());
        // One call comes from getSerialNO and one from serialNOJNI, so both have to ask the host
        // each time and not answer from an earlier result.
        EXPECT_EQ(takeHostCalls().size(), 2u);
    }
}

TEST_F(PlatformJniTest, AMissingHostClassOrMethodMakesEveryRequestANoOpWithOneLine) {
    // The first path makes the class lookup fail, the second the method lookup. Either way the
    // bridge has to log one line and carry on.
    for (const char* classPath :
         {"org/kovrat/test/NoSuchHost", "org/kovrat/test/HostWithoutMethods"}) {
        setHostClassPathForTesting(classPath);
        for (int round = 0; round < 40; ++round) {
            for (const Request& r : requests()) {
                LogCapture log;
                r.make(PlatformHelper::getInstance());
                std::vector<std::string> lines = log.lines();
                if (std::string(r.what) == "vibration") {
                    // vibration logs its own line before it tries the host. That line is checked
                    // and removed here, so the count below sees only the failure line.
                    ASSERT_FALSE(lines.empty());
                    EXPECT_EQ(lines[0], "AndroidPlatformHelper::vibration");
                    lines.erase(lines.begin());
                }
                // Requests that make no host call do not notice the missing host and therefore log
                // nothing.
                if (!r.hostCall) {
                    EXPECT_TRUE(lines.empty()) << r.what;
                    continue;
                }
                ASSERT_EQ(lines.size(), 1u) << classPath << " " << r.what;
                // Cuts the expected call at its bracket to get the bare method name: in
                // "jniUpdateScore(120)" the bracket is at index 14, which leaves "jniUpdateScore".
                std::string method(r.hostCall, std::string(r.hostCall).find('('));
                EXPECT_NE(lines[0].find(classPath), std::string::npos) << lines[0];
                EXPECT_NE(lines[0].find(method), std::string::npos) << lines[0];
                // A failed JNI lookup raises a Java exception. Left pending, it would make the
                // next request's JNI calls invalid.
                ASSERT_FALSE(env->ExceptionCheck());
            }
        }
        LogCapture log;
        EXPECT_EQ(PlatformHelper::getInstance()->getSerialNO(), "");
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(takeHostCalls().empty());
    }
    // With the usual class back in place the next request has to work at once, so a failed lookup
    // must not be remembered.
    setHostClassPathForTesting("");
    PlatformHelper::getInstance()->fetchScores();
    EXPECT_EQ(takeHostCalls(), std::vector<std::string>{"jniFetchScores()"});
}

TEST_F(PlatformJniTest, AJavaExceptionIsLoggedInOneLineAndClearedAndTheNextCallWorks) {
    // For the first four cases the log line must hold the exception's class and message. The last
    // exception is expected to show only its class name, written with $ because the class is
    // nested.
    struct Case {
        const char* method;
        bool withoutMessage;
        std::function<void(PlatformHelper*)> make;
        const char* expectedInLine;
    } cases[] = {
        {"jniViewUrl", false, [](PlatformHelper* p) { p->viewURL("https://x.org"); },
         "java.lang.IllegalStateException: host refused jniViewUrl"},
        {"jniUpdateScore", false, [](PlatformHelper* p) { p->updateScore(5); },
         "java.lang.IllegalStateException: host refused jniUpdateScore"},
        {"jniShareLinkOnWallFb", false, [](PlatformHelper* p) { p->shareLinkOnWallFb("t", "l"); },
         "java.lang.IllegalStateException: host refused jniShareLinkOnWallFb"},
        {"getDeviceID", false, [](PlatformHelper* p) { EXPECT_EQ(p->getSerialNO(), ""); },
         "java.lang.IllegalStateException: host refused getDeviceID"},
        {"jniLoginFB", true, [](PlatformHelper* p) { p->loginFB(); },
         "org.kovrat.host.PlatformHelper$UnhelpfulException"},
    };
    // Gives getSerialNO a known answer for the check that other requests still work after an
    // exception.
    hostSetDeviceId("id-9");
    for (const Case& c : cases) {
        // Replaces the setting of the case before, so one method throws at a time. TearDown clears
        // the last one.
        hostThrowFrom(c.method, c.withoutMessage);
        {
            // The block ends this capture before the next one begins, so each holds only the lines
            // of its own step.
            LogCapture log;
            c.make(PlatformHelper::getInstance());
            EXPECT_FALSE(env->ExceptionCheck());
            ASSERT_EQ(log.lines().size(), 1u) << c.method;
            EXPECT_NE(log.lines()[0].find(c.expectedInLine), std::string::npos) << log.lines()[0];
            // The message of the last case does not contain the method name, so the bridge has to
            // add the name to the line itself.
            EXPECT_NE(log.lines()[0].find(c.method), std::string::npos) << log.lines()[0];
        }
        // The host notes a call before it throws, so the refused call is still counted, exactly
        // once.
        EXPECT_EQ(takeHostCalls().size(), 1u) << c.method;
        // The host still throws from that method, but every other request goes on as usual.
        LogCapture log;
        PlatformHelper::getInstance()->inviteMessenger();
        // getDeviceID is left out when it is the method set to throw, since it would throw again
        // here.
        if (std::string(c.method) != "getDeviceID") {
            EXPECT_EQ(PlatformHelper::getInstance()->getSerialNO(), "id-9");
        }
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
        // Only the first call is compared, because in most cases a getDeviceID call follows it.
        EXPECT_EQ(takeHostCalls().front(), "jniInviteMessage()");
    }
}

TEST_F(PlatformJniTest, TheRealHostClassHasEveryMethodTheGameCallsAndTheNatives) {
    JString folder(env, KOVRAT_REAL_HOST_CLASSES);
    jclass driver = env->FindClass(kDriver);
    jmethodID load =
        env->GetStaticMethodID(driver, "loadRealHost", "(Ljava/lang/String;)Ljava/lang/Class;");
    jclass real = static_cast<jclass>(
        env->CallStaticObjectMethod(driver, load, static_cast<jstring>(folder)));
    failOnException(env, "loadRealHost");
    env->DeleteLocalRef(driver);
    ASSERT_NE(real, nullptr);
    jclass recording = env->FindClass(kHost);
    // Guards the checks below: had the driver returned the recording class, finding the methods
    // there would say nothing about the real host.
    EXPECT_FALSE(env->IsSameObject(real, recording)) << "loaded the recording class instead";
    env->DeleteLocalRef(recording);
    // Name and JNI signature must both match for a lookup to succeed. The last three are the
    // native methods through which the host answers; they are found like ordinary static methods.
    const char* const methods[][2] = {
        {"getDeviceID", "()Ljava/lang/String;"},
        {"jniVibration", "()V"},
        {"jniCallViber", "(Ljava/lang/String;)V"},
        {"jniCallPhone", "(Ljava/lang/String;)V"},
        {"jniViewUrl", "(Ljava/lang/String;)V"},
        {"jniInviteFB", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {"jniLoginFB", "()V"},
        {"jniInviteMessage", "()V"},
        {"jniPostPhotoFacebook", "(Ljava/lang/String;)V"},
        {"jniUpdateScore", "(I)V"},
        {"jniFetchScores", "()V"},
        {"jniShareLinkOnWallFb", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {"nativeReceiveLoginFB", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
        {"nativeCallbackPlatform", "(ILjava/lang/String;)V"},
        {"nativeReceiveListScores", "(Ljava/lang/String;)V"},
    };
    for (const auto& m : methods) {
        jmethodID id = env->GetStaticMethodID(real, m[0], m[1]);
        // A missing method leaves an exception pending. It is cleared without a report of its own
        // so that the loop can go on and name every missing method in one run.
        if (env->ExceptionCheck()) env->ExceptionClear();
        EXPECT_NE(id, nullptr) << m[0] << m[1];
    }
    env->DeleteLocalRef(real);
}

TEST_F(PlatformJniTest, ALoginResultIsNotedWithoutAnyOfItsTexts) {
    // All three texts contain the same marker, so a single search of each log line finds a leak of
    // any of them.
    const char* const token = "EAAtokenSECRET";
    const char* const second = "userSECRET";
    const char* const third = "extraSECRET";
    struct Case {
        const char *a, *b, *c;
        // True when the first or the second text is not empty. The third alone does not count, and
        // null is treated like an empty text.
        bool noted;
    } cases[] = {
        {"", "", "", false},    {nullptr, nullptr, nullptr, false},
        {token, "", "", true},  {"", second, "", true},
        {"", "", third, false}, {token, second, third, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        deliverLogin(c.a, c.b, c.c);
        // Fatal, because the next line reads the first entry. A noted result adds exactly one line
        // to the one logged for every delivery.
        ASSERT_EQ(log.lines().size(), c.noted ? 2u : 1u);
        EXPECT_EQ(log.lines()[0], "PlatformHelper::receiveLoginFB");
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        }
    }
}

TEST_F(PlatformJniTest, AResultCodeIsLoggedAnd1002AlsoAsAnError) {
    // Every code logs its text, and 1002 adds a second line. The sign matters: -1002 gets no error
    // line. A null text is logged as nothing after the equals sign.
    struct Case {
        int code;
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {1002, "x", {"PlatformHelper::callbackPlatform=x", "ID_COMMAND_ERRORFB"}},
        {1001, "x", {"PlatformHelper::callbackPlatform=x"}},
        {7, "x", {"PlatformHelper::callbackPlatform=x"}},
        {1002, nullptr, {"PlatformHelper::callbackPlatform=", "ID_COMMAND_ERRORFB"}},
        {-1002, "\xc3\xa9t\xc3\xa9", {"PlatformHelper::callbackPlatform=\xc3\xa9t\xc3\xa9"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        deliverCallback(c.code, c.text);
        EXPECT_EQ(log.lines(), c.lines) << c.code;
    }
}

// The platform service's own lines, without the JSON reader's.
std::vector<std::string> platformLines(const LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& line : log.lines()) {
        // rfind with position 0 can match only at the start of the line, so this tests for a
        // prefix without searching the rest.
        if (line.rfind("PlatformHelper::", 0) == 0 || line.rfind("Map(", 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

TEST_F(PlatformJniTest, FriendsScoresFromTheHost) {
    // Stored before each delivery. If the delivery is not handed on, this list must still be there
    // afterwards; if it is, even an empty result must replace it.
    const ScoreList kept = {entry("kept", "k", "1")};
    const std::vector<std::string> stored = {"PlatformHelper::onListScoreFB",
                                             "PlatformHelper::onListScoreFB1",
                                             "PlatformHelper::onListScoreFBAndroid2"};
    // An object with an empty "data" array leaves the kept list alone, while {} replaces it with
    // an empty one. Scores become whole numbers by cutting towards zero: 95.5 gives 95 and -3.7
    // gives -3; "42" gives 42, true gives 1 and a missing score 0. In the last case five elements
    // are logged as Size=4 with the usable one at 3, so one drops out before the numbering and
    // three are skipped within it.
    struct Case {
        const char* json;
        bool handedOn;
        ScoreList list;                   // when handed on
        std::vector<std::string> middle;  // lines between the first and the stored ones
    } cases[] = {
        {"{\"data\":[]}", false, {}, {}},
        {"{\"other\":1}", false, {}, {}},
        {"{\"data\":null,\"other\":1}", false, {}, {}},
        {"{\"data\":5}", false, {}, {}},
        {"{\"data\":{\"user\":{}}}", false, {}, {}},
        {"{}", true, {}, {}},
        {"null", true, {}, {}},
        {"", true, {}, {}},
        {nullptr, true, {}, {}},
        {"{\"data\":[", true, {}, {}},
        {"{\"data\":null}", true, {}, {}},
        {"[{\"user\":{\"name\":\"A\",\"id\":\"1\"},\"score\":1}]", true, {}, {}},
        {"\"data\"", true, {}, {}},
        {"{\"data\":[{\"user\":{\"name\":\"A\",\"id\":\"1\"},\"score\":120},"
         "{\"user\":{\"name\":\"B\",\"id\":\"2\"},\"score\":95.5}]}",
         true,
         {entry("A", "1", "120"), entry("B", "2", "95")},
         {"PlatformHelper::onListScoreFBAndroid-Size=2", "Map(0)=NameA, Score=120, Id=1",
          "Map(1)=NameB, Score=95, Id=2"}},
        {"{\"data\":[{\"user\":{\"name\":\"C\",\"id\":7},\"score\":-3.7},"
         "{\"user\":{\"name\":\"D\"},\"score\":\"42\"},{\"user\":{\"id\":\"9\"}},"
         "{\"user\":{\"name\":\"E\",\"id\":\"5\"},\"score\":true,\"extra\":[1]}]}",
         true,
         {entry("C", "7", "-3"), entry("D", "", "42"), entry("", "9", "0"), entry("E", "5", "1")},
         {"PlatformHelper::onListScoreFBAndroid-Size=4", "Map(0)=NameC, Score=-3, Id=7",
          "Map(1)=NameD, Score=42, Id=", "Map(2)=Name, Score=0, Id=9",
          "Map(3)=NameE, Score=1, Id=5"}},
        {"{\"data\":[{\"user\":{\"name\":\"A\",\"id\":\"1\"},\"score\":3},"
         "{\"user\":{\"name\":\"A\",\"id\":\"1\"},\"score\":3},"
         "{\"user\":{\"name\":\"Z\",\"id\":\"0\"},\"score\":0}]}",
         true,
         {entry("A", "1", "3"), entry("A", "1", "3"), entry("Z", "0", "0")},
         {"PlatformHelper::onListScoreFBAndroid-Size=3", "Map(0)=NameA, Score=3, Id=1",
          "Map(1)=NameA, Score=3, Id=1", "Map(2)=NameZ, Score=0, Id=0"}},
        // Elements that are not usable entries are skipped; the others keep their places.
        {"{\"data\":[5,null,{\"user\":\"x\",\"score\":1},{\"score\":2},"
         "{\"user\":{\"name\":\"Zo\\u00eb \\ud83d\\ude00\",\"id\":\"8\"},\"score\":2}]}",
         true,
         {entry("Zo\xc3\xab \xf0\x9f\x98\x80", "8", "2")},
         {"PlatformHelper::onListScoreFBAndroid-Size=4",
          "Map(3)=NameZo\xc3\xab \xf0\x9f\x98\x80, Score=2, Id=8"}},
    };
    for (const Case& c : cases) {
        const std::string text = c.json ? c.json : "";
        // Runs before the capture starts, so the lines logged for storing this list do not mix
        // with those of the delivery.
        PlatformHelper::getInstance()->onListScoreFB(kept);
        LogCapture log;
        deliverScores(c.json);
        std::vector<std::string> expected = {"PlatformHelper::onListScoreFBAndroid=" + text};
        // The order is fixed: the received text, then size and entries if there are any, then the
        // three lines of storing. Without a handover only the received text is logged.
        if (c.handedOn) {
            expected.insert(expected.end(), c.middle.begin(), c.middle.end());
            expected.insert(expected.end(), stored.begin(), stored.end());
        }
        EXPECT_EQ(platformLines(log), expected) << text;
        EXPECT_EQ(PlatformHelper::getInstance()->getListScoreFB(), c.handedOn ? c.list : kept)
            << text;
    }
}

TEST_F(PlatformJniTest, RacingFirstCallbacksFromJavaThreadsMakeOneInstance) {
    for (int round = 0; round < 5; ++round) {
        // getInstance creates an instance if there is none, so there is always one to delete.
        // Deleting has to reset the static pointer, and no other thread may be using the object at
        // this point. The count is read afterwards, so an instance made here is not included.
        delete PlatformHelper::getInstance();
        ASSERT_EQ(PlatformHelper::s_platformhelper, nullptr);
        const int before = PlatformHelper::instancesCreated();
        LogCapture log;
        JString text(env, "race");
        callStaticVoid(env, kDriver, "callbackFromThreads", "(IILjava/lang/String;)V",
                       static_cast<jint>(16), static_cast<jint>(1001), static_cast<jstring>(text));
        EXPECT_EQ(PlatformHelper::instancesCreated(), before + 1);
        EXPECT_NE(dynamic_cast<AndroidPlatformHelper*>(PlatformHelper::getInstance()), nullptr);
        // All 16 threads log the same text, so their order does not matter, but a lost, torn or
        // additional line would show.
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>(16, "PlatformHelper::callbackPlatform=race"));
    }
}

TEST_F(PlatformJniTest, ListsDeliveredOnManyThreadsAreStoredWhole) {
    // Thread i delivers a list of i + 1 entries all named "t<i>"; whatever is stored at any
    // moment must be one whole delivered list.
    const int kThreads = 6;
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray texts = env->NewObjectArray(kThreads, stringClass, nullptr);
    for (int i = 0; i < kThreads; ++i) {
        std::string json = "{\"data\":[";
        for (int k = 0; k <= i; ++k) {
            // The comma goes before every entry but the first. For i = 1 the list has two entries,
            // both named "t1", with ids "0" and "1".
            json += std::string(k ? "," : "") + "{\"user\":{\"name\":\"t" + std::to_string(i) +
                    "\",\"id\":\"" + std::to_string(k) + "\"},\"score\":" + std::to_string(k) + "}";
        }
        json += "]}";
        JString s(env, json.c_str());
        // The array holds its own reference to the string, so the local one may go when s leaves
        // scope at the end of this turn.
        env->SetObjectArrayElement(texts, i, s);
    }
    // The name gives away the length a list should have: three entries must all be named "t2" with
    // ids 0, 1 and 2 in order. A mixture of two lists breaks one of these rules. An empty list
    // passes, since the reader may look before anything has been stored.
    auto whole = [](const ScoreList& list) {
        if (list.empty()) return true;
        std::string name = list[0].at("Name");
        if (name != "t" + std::to_string(list.size() - 1)) return false;
        for (size_t k = 0; k < list.size(); ++k) {
            if (list[k].at("Name") != name || list[k].at("Id") != std::to_string(k)) return false;
        }
        return true;
    };
    std::atomic<bool> done{false};
    std::atomic<int> broken{0};
    LogCapture log;
    // A plain C++ thread that never touches env. It counts broken lists in an atomic and leaves
    // the assertion to the test thread.
    std::thread reader([&] {
        while (!done.load()) {
            if (!whole(PlatformHelper::getInstance()->getListScoreFB())) broken.fetch_add(1);
        }
    });
    callStaticVoid(env, kDriver, "listScoresFromThreads", "(I[Ljava/lang/String;I)V",
                   static_cast<jint>(kThreads), texts, static_cast<jint>(30));
    // Set after the driver call has returned, so the reader keeps looking throughout the
    // deliveries. An assertion failing inside callStaticVoid leaves only that helper, so the join
    // is still reached; destroying a thread that was not joined would end the process.
    done.store(true);
    reader.join();
    EXPECT_EQ(broken.load(), 0);
    ScoreList last = PlatformHelper::getInstance()->getListScoreFB();
    // Checked on its own because whole() accepts an empty list and would not notice that nothing
    // was stored.
    EXPECT_FALSE(last.empty());
    EXPECT_TRUE(whole(last));
    env->DeleteLocalRef(texts);
    env->DeleteLocalRef(stringClass);
}

}  // namespace
