// The host bridge against a real Java VM, created once for the program with JNI checking on; any
// warning the checker prints fails the test that caused it.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/JniHelper.h"
#include "support/CheckedJavaVm.h"
#include "support/LogCapture.h"

using kovrat::JniHelper;
using kovrat::JniMethodInfo;
using ktest::LogCapture;

namespace {

// JNI class paths use slashes. The same spelling with dots is one of the failing look-ups tested
// below.
const char* const kProbe = "org/kovrat/test/Probe";
// The system class loader cannot find this class. Look-ups of it succeed once the helper has the
// loader of a class taken from KOVRAT_TEST_HIDDEN_CLASSES.
const char* const kHidden = "org/kovrat/hidden/Hidden";

// GoogleTest calls SetUp once, before the first test. The VM is never destroyed here, because a
// process cannot count on creating a second one afterwards.
class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        jint rc = ktest::createCheckedJavaVm(KOVRAT_TEST_CLASSES, &vm, &env);
        ASSERT_EQ(rc, JNI_OK) << "cannot create the Java VM";
        JniHelper::setJavaVM(vm);
    }
};

// Registered during static initialisation, so it is in place before the tests run. GoogleTest owns
// the object and deletes it.
const ::testing::Environment* const gJavaVm =
    ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

class JniHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(JniHelper::getJavaVM(), nullptr);
        env = JniHelper::getEnv();
        ASSERT_NE(env, nullptr);
        // The result is dropped, so that output printed before this test is not counted against it
        // in TearDown.
        ktest::takeVmOutput();
    }
    // The tests on the main thread share one JNIEnv, so an exception left pending here would spill
    // into the next test.
    void TearDown() override {
        EXPECT_FALSE(env->ExceptionCheck());
        ktest::failOnVmOutput();
    }

    // Calls a static method returning a string and gives its text (and drops the reference).
    std::string callString(JNIEnv* e, const char* name, const char* signature, jstring argument) {
        JniMethodInfo info;
        // A failed look-up returns a text that no caller expects, so the caller's comparison fails
        // and shows why.
        if (!JniHelper::getStaticMethodInfo(info, kProbe, name, signature)) return "(not found)";
        // The variable arguments must match the signature, so a null argument means a method
        // without parameters. A null Java string therefore cannot be passed through this helper.
        jstring result = static_cast<jstring>(
            argument ? e->CallStaticObjectMethod(info.classID, info.methodID, argument)
                     : e->CallStaticObjectMethod(info.classID, info.methodID));
        EXPECT_FALSE(e->ExceptionCheck());
        std::string text = JniHelper::jstring2string(e, result);
        e->DeleteLocalRef(result);
        e->DeleteLocalRef(info.classID);
        return text;
    }

    // Calls a static ()I or (II)I method of a class; -1 when it is not found.
    int callInt(JNIEnv* e, const char* classPath, const char* name, const char* signature,
                int a = 0, int b = 0) {
        JniMethodInfo info;
        if (!JniHelper::getStaticMethodInfo(info, classPath, name, signature)) return -1;
        // A JNIEnv is valid only on its own thread, so the look-up must hand back the one
        // belonging to the caller's thread.
        EXPECT_EQ(info.env, e);
        // Both numbers are passed even for ()I. The VM reads arguments by the method's signature,
        // so it ignores the extra ones.
        int result = e->CallStaticIntMethod(info.classID, info.methodID, a, b);
        EXPECT_FALSE(e->ExceptionCheck());
        e->DeleteLocalRef(info.classID);
        return result;
    }

    JNIEnv* env = nullptr;
};

TEST_F(JniHelperTest, AStaticMethodIsFoundAndCallable) {
    LogCapture log;
    EXPECT_EQ(callInt(env, kProbe, "add", "(II)I", 2, 3), 5);
    // The emoji lies outside the 16-bit range. JNI's modified UTF-8 would give six bytes for it,
    // standard UTF-8 four, so the match also checks the conversion.
    EXPECT_EQ(callString(env, "greeting", "()Ljava/lang/String;", nullptr), "Grüße 😀");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(JniHelperTest, MissingClassesAndMethodsFailWithOneLineAndNothingPending) {
    struct Case {
        const char* classPath;
        const char* name;
        const char* signature;
    } cases[] = {
        {"org/kovrat/test/Nothing", "add", "(II)I"},
        {"org.kovrat.test.Probe", "add", "(II)I"},  // dots are not a JNI class path
        {kProbe, "subtract", "(II)I"},
        {kProbe, "add", "(JJ)J"},
        {kProbe, "notStatic", "()I"},
        {kProbe, "add", "not a signature"},
    };
    for (const Case& c : cases) {
        // Repeated, so a local reference left behind each time overflows the checker's limit.
        for (int round = 0; round < 40; ++round) {
            // A new capture each round, so the count of one line below belongs to this look-up
            // alone.
            LogCapture log;
            JniMethodInfo info;
            EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, c.classPath, c.name, c.signature));
            // A failed JNI look-up leaves a Java exception pending, and most JNI calls are not
            // allowed until it is cleared. The helper has to clear it before returning.
            EXPECT_FALSE(env->ExceptionCheck());
            // Null even where the class exists and just the method is missing, as with "subtract".
            // The caller gets no reference to delete, so the helper must release its own.
            EXPECT_EQ(info.classID, nullptr);
            EXPECT_EQ(info.methodID, nullptr);
            ASSERT_EQ(log.lines().size(), 1u) << c.classPath << "." << c.name;
            const std::string line = log.lines()[0];
            EXPECT_NE(line.find(c.classPath), std::string::npos) << line;
            // Name and signature must stand together in the line, for example "subtract(II)I".
            EXPECT_NE(line.find(std::string(c.name) + c.signature), std::string::npos) << line;
        }
    }
}

TEST_F(JniHelperTest, WithoutTheVmLookupsFailWithOneLine) {
    JavaVM* vm = JniHelper::getJavaVM();
    JniHelper::setJavaVM(nullptr);
    LogCapture log;
    JniMethodInfo info;
    EXPECT_EQ(JniHelper::getEnv(), nullptr);
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, kProbe, "add", "(II)I"));
    // Put back before the first ASSERT, which would leave the function on failure and make the
    // SetUp of later tests fail.
    JniHelper::setJavaVM(vm);
    // One line for both calls above. It names the method, so it comes from the look-up, and getEnv
    // alone logs nothing.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no Java VM"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("org/kovrat/test/Probe.add(II)I"), std::string::npos);
}

TEST_F(JniHelperTest, JavaStringsBecomeStandardUtf8) {
    // U+1F600 is the pair D83D DE00 in UTF-16: 0x10000 + 0x3D * 0x400 + 0x200. It must come out as
    // the four bytes F0 9F 98 80. A half without its partner becomes U+FFFD, the bytes EF BF BD,
    // so two swapped halves give two of them.
    struct Case {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"plain ASCII", "plain ASCII"},
        {u"Gr\u00fc\u00dfe \u65e5\u672c",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe6\x97\xa5\xe6\x9c\xac"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},  // not modified UTF-8's C0 80
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {u"x\U0010FFFFy", "x\xf4\x8f\xbf\xbfy"},
        {u"\uffff", "\xef\xbf\xbf"},
        {std::u16string(1, u'\xd83d'), "\xef\xbf\xbd"},                    // a lone high half
        {std::u16string(u"\xde00x", 2), "\xef\xbf\xbdx"},                  // a lone low half
        {std::u16string(u"\xde00\xd83d", 2), "\xef\xbf\xbd\xef\xbf\xbd"},  // halves swapped
    };
    for (const Case& c : cases) {
        // NewString takes a length rather than a terminator, so the zero inside "a\0b" survives
        // and unpaired halves go in unchanged.
        jstring s = env->NewString(reinterpret_cast<const jchar*>(c.utf16.data()),
                                   static_cast<jsize>(c.utf16.size()));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(JniHelper::jstring2string(env, s), c.utf8) << c.utf8;
        env->DeleteLocalRef(s);
    }
    EXPECT_EQ(JniHelper::jstring2string(env, nullptr), "");
}

TEST_F(JniHelperTest, Utf8TextBecomesTheSameJavaString) {
    // The expected text is the code points in hex as Java sees them, so an error in jstring2string
    // cannot hide one here. In the malformed cases every byte gives its own FFFD: the three bytes
    // F0 9F 98 give three, not one for the whole sequence.
    struct Case {
        std::string utf8;
        const char* codePoints;
    } cases[] = {
        {"", ""},
        {"Az", "41 7A"},
        {"\xc3\xbc\xe6\x97\xa5", "FC 65E5"},
        {"\xf0\x9f\x98\x80!", "1F600 21"},
        {std::string("a\0b", 3), "61 0 62"},
        {"\xff", "FFFD"},
        {"\xc0\xaf", "FFFD FFFD"},           // an overlong '/'
        {"\xed\xa0\xbd", "FFFD FFFD FFFD"},  // a UTF-16 half written as UTF-8
        {"\xf0\x9f\x98", "FFFD FFFD FFFD"},  // cut off
    };
    for (const Case& c : cases) {
        jstring s = JniHelper::string2jstring(env, c.utf8);
        // This must stop the round, since callString takes a null argument to mean a method
        // without parameters.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(callString(env, "codePoints", "(Ljava/lang/String;)Ljava/lang/String;", s),
                  c.codePoints)
            << c.utf8;
        env->DeleteLocalRef(s);
    }
}

TEST_F(JniHelperTest, ANewThreadIsAttachedAndDetachedWhenItEnds) {
    JavaVM* vm = JniHelper::getJavaVM();
    // Written by the worker and read after join, so they need no lock. The starting values fail
    // the checks below if the worker returns early.
    bool wasDetached = false, sameEnvTwice = false;
    int sum = 0;
    std::thread worker([&] {
        JNIEnv* probe = nullptr;
        // Asked of the VM directly, before the helper is used, to show that the attachment comes
        // from getEnv.
        wasDetached =
            vm->GetEnv(reinterpret_cast<void**>(&probe), JNI_VERSION_1_6) == JNI_EDETACHED;
        JNIEnv* e = JniHelper::getEnv();
        // Inside the lambda a failed ASSERT ends the worker's function, not the test.
        ASSERT_NE(e, nullptr);
        sameEnvTwice = JniHelper::getEnv() == e;
        sum = callInt(e, kProbe, "add", "(II)I", 20, 22);
        JniMethodInfo info;
        ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, kProbe, "rememberCurrentThread", "()V"));
        e->CallStaticVoidMethod(info.classID, info.methodID);
        EXPECT_FALSE(e->ExceptionCheck());
        e->DeleteLocalRef(info.classID);
    });
    // Thread-local destructors have finished once join returns, so a detach done at thread end is
    // complete before the question below.
    worker.join();
    EXPECT_TRUE(wasDetached);
    EXPECT_TRUE(sameEnvTwice);
    EXPECT_EQ(sum, 42);

    JniMethodInfo info;
    // Java keeps the Thread object after the native thread is gone. It would still report itself
    // alive had the thread ended without detaching.
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, kProbe, "rememberedThreadAlive", "()Z"));
    jboolean alive = env->CallStaticBooleanMethod(info.classID, info.methodID);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(info.classID);
    EXPECT_FALSE(alive) << "the thread is still attached to the VM";
}

TEST_F(JniHelperTest, TheApplicationsClassLoaderFindsItsClassesOnAnyThread) {
    // Each call uses a new thread, with no Java caller whose class loader FindClass could borrow.
    // Joining at once keeps the captured references valid, and a null pointer means the log is not
    // wanted.
    auto answerOnNewThread = [this](std::vector<std::string>* lines) {
        int answer = 0;
        std::thread([&] {
            LogCapture log;
            answer = callInt(JniHelper::getEnv(), kHidden, "answer", "()I");
            if (lines) *lines = log.lines();
        }).join();
        return answer;
    };
    std::vector<std::string> lines;
    EXPECT_EQ(answerOnNewThread(&lines), -1);  // the system class loader cannot see it
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(kHidden), std::string::npos) << lines[0];

    // The probe loads the hidden class from this folder, which provides a class whose loader can
    // see it.
    jstring folder = env->NewStringUTF(KOVRAT_TEST_HIDDEN_CLASSES);
    JniMethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, kProbe, "loadHidden",
                                               "(Ljava/lang/String;)Ljava/lang/Class;"));
    jclass hidden =
        static_cast<jclass>(env->CallStaticObjectMethod(info.classID, info.methodID, folder));
    ASSERT_FALSE(env->ExceptionCheck());
    ASSERT_NE(hidden, nullptr);
    env->DeleteLocalRef(info.classID);
    env->DeleteLocalRef(folder);

    EXPECT_TRUE(JniHelper::setClassLoaderFrom(env, hidden));
    // The local reference goes before the loader is used again, so the helper must hold the loader
    // by a reference of its own that works on other threads.
    env->DeleteLocalRef(hidden);
    EXPECT_EQ(answerOnNewThread(&lines), 42);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(callInt(env, kProbe, "add", "(II)I", 1, 1), 2);  // its parents' classes too
    {
        // A miss through the application's loader must behave like one through the default: one
        // line, no pending exception.
        LogCapture log;
        JniMethodInfo missing;
        EXPECT_FALSE(
            JniHelper::getStaticMethodInfo(missing, "org/kovrat/hidden/Nothing", "x", "()V"));
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(log.lines().size(), 1u);
    }

    // Null returns the helper to the default look-up. The setting outlives the test, so it must be
    // undone for the tests that follow.
    EXPECT_TRUE(JniHelper::setClassLoaderFrom(env, nullptr));
    EXPECT_EQ(answerOnNewThread(nullptr), -1);
}

TEST_F(JniHelperTest, AClassOfTheBootLoaderGivesNoClassLoader) {
    LogCapture log;
    jclass string = env->FindClass("java/lang/String");
    ASSERT_NE(string, nullptr);
    // Java reports the boot loader as null, so there is no loader object to keep. The call fails
    // with one line, and look-ups go on as before.
    EXPECT_FALSE(JniHelper::setClassLoaderFrom(env, string));
    env->DeleteLocalRef(string);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(callInt(env, kProbe, "add", "(II)I", 1, 2), 3);  // look-ups still work
}

}  // namespace
