// The host bridge in a program that never has a Java VM: every look-up fails with one line.
#include <gtest/gtest.h>

#include <thread>

#include "TestFiles.h"
#include "engine/runtime/JniHelper.h"

using kovrat::JniHelper;
using kovrat::JniMethodInfo;
using kovrat_test::LogCapture;

namespace {

// Checks that JniHelper fails softly when no Java VM was ever set: look-ups return false with null
// handles, and conversions give an empty or null result. The look-up runs on the calling thread
// and then on a new one, which must behave alike. A failed look-up logs one line with class,
// method and signature, while asking for the environment or converting strings logs nothing.
TEST(JniHelperWithoutVm, LookupsFailWithOneLineNamingTheMethod) {
    ASSERT_EQ(JniHelper::getJavaVM(), nullptr);
    for (int onOtherThread = 0; onOtherThread < 2; ++onOtherThread) {
        LogCapture log;
        // Starting from true proves that the false comes from the look-up.
        bool found = true;
        JniMethodInfo info;
        auto lookUp = [&] {
            found = JniHelper::getStaticMethodInfo(info, "org/kovrat/host/PlatformHelper",
                                                   "openUrl", "(Ljava/lang/String;)V");
        };
        if (onOtherThread) {
            // The join comes before the checks because the lambda writes to these locals by
            // reference.
            std::thread(lookUp).join();
        } else {
            lookUp();
        }
        EXPECT_FALSE(found);
        EXPECT_EQ(info.env, nullptr);
        EXPECT_EQ(info.classID, nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(
            log.lines()[0].find("org/kovrat/host/PlatformHelper.openUrl(Ljava/lang/String;)V"),
            std::string::npos)
            << log.lines()[0];
    }
}

TEST(JniHelperWithoutVm, NoEnvironmentAndNoStrings) {
    LogCapture log;
    EXPECT_EQ(JniHelper::getEnv(), nullptr);
    EXPECT_EQ(JniHelper::jstring2string(nullptr, nullptr), "");
    EXPECT_EQ(JniHelper::string2jstring(nullptr, "text"), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
