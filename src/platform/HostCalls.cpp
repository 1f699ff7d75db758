// The outbound half of the host bridge. Every call looks the host method up again, so nothing is
// cached across threads or across a host class that is reloaded.
#include "platform/HostCalls.h"

#include <initializer_list>
#include <mutex>
#include <vector>

#include "engine/base/Log.h"
#include "engine/runtime/JniHelper.h"

using kovrat::JniHelper;
using kovrat::JniMethodInfo;

namespace {

std::mutex gPathMutex;
std::string gPathOverride;

#ifdef KOVRAT_HAVE_JNI

// A local Java string of the text up to its first zero byte; null (nothing pending) on failure.
// Not NewStringUTF: it reads modified UTF-8 only, and a four-byte sequence or a stray byte is
// undefined behaviour there (and fatal under CheckJNI on a phone).
jstring newHostString(JNIEnv* env, const char* text) {
    return JniHelper::string2jstring(env, text ? text : "");
}

// target.name() for a no-argument method returning a string; empty when anything goes wrong.
std::string callStringGetter(JNIEnv* env, jobject target, const char* name) {
    jclass cls = env->GetObjectClass(target);
    jmethodID method = cls ? env->GetMethodID(cls, name, "()Ljava/lang/String;") : nullptr;
    if (cls) env->DeleteLocalRef(cls);
    if (env->ExceptionCheck() || !method) {
        env->ExceptionClear();
        return {};
    }
    jobject text = env->CallObjectMethod(target, method);
    std::string out;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else {
        out = JniHelper::jstring2string(env, static_cast<jstring>(text));
    }
    if (text) env->DeleteLocalRef(text);
    return out;
}

// A Java exception left by a host method would make the next JNI call undefined, so it is
// described in one line and cleared. True when there was one.
bool clearHostException(JNIEnv* env, const std::string& classPath, const char* method) {
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string kind, message;
    if (thrown) {
        jclass thrownClass = env->GetObjectClass(thrown);
        if (thrownClass) {
            kind = callStringGetter(env, thrownClass, "getName");
            env->DeleteLocalRef(thrownClass);
        }
        message = callStringGetter(env, thrown, "getMessage");
        env->DeleteLocalRef(thrown);
    }
    for (char& c : message) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    const size_t kMaxMessage = 300;
    if (message.size() > kMaxMessage) message = message.substr(0, kMaxMessage) + "...";
    klogWarning("HostCalls: %s.%s threw %s: %s", classPath.c_str(), method,
         kind.empty() ? "an exception" : kind.c_str(), message.c_str());
    return true;
}

void callStaticVoid(const char* method, const char* signature,
                    std::initializer_list<const char*> texts, const int* number = nullptr) {
    const std::string classPath = hostClassPath();
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, classPath.c_str(), method, signature)) return;
    JNIEnv* env = info.env;
    std::vector<jvalue> args;
    std::vector<jstring> made;
    bool ready = true;
    for (const char* text : texts) {
        jstring s = newHostString(env, text);
        if (!s) {
            ready = false;
            break;
        }
        made.push_back(s);
        jvalue v;
        v.l = s;
        args.push_back(v);
    }
    if (number) {
        jvalue v;
        v.i = static_cast<jint>(*number);
        args.push_back(v);
    }
    if (ready) {
        jvalue none{};
        env->CallStaticVoidMethodA(info.classID, info.methodID, args.empty() ? &none : args.data());
        clearHostException(env, classPath, method);
    } else {
        klogWarning("HostCalls: cannot make the text arguments of %s.%s", classPath.c_str(), method);
    }
    env->DeleteLocalRef(info.classID);
    for (jstring s : made) env->DeleteLocalRef(s);
}

#else  // no JNI on this system: the look-up answers "not found" with its own line

void callStaticVoid(const char* method, const char* signature, std::initializer_list<const char*>,
                    const int* = nullptr) {
    JniMethodInfo info;
    JniHelper::getStaticMethodInfo(info, hostClassPath().c_str(), method, signature);
}

#endif

}  // namespace

std::string hostClassPath() {
    std::lock_guard<std::mutex> lock(gPathMutex);
    if (!gPathOverride.empty()) return gPathOverride;
    return KOVRAT_HOST_PACKAGE "/PlatformHelper";
}

void setHostClassPathForTesting(const std::string& classPath) {
    std::lock_guard<std::mutex> lock(gPathMutex);
    gPathOverride = classPath;
}

std::string serialNOJNI() {
    std::string result;
    const std::string classPath = hostClassPath();
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, classPath.c_str(), "getDeviceID",
                                        "()Ljava/lang/String;")) {
        return result;
    }
#ifdef KOVRAT_HAVE_JNI
    JNIEnv* env = info.env;
    jobject id = env->CallStaticObjectMethod(info.classID, info.methodID);
    bool threw = clearHostException(env, classPath, "getDeviceID");
    env->DeleteLocalRef(info.classID);
    if (!threw) result = JniHelper::jstring2string(env, static_cast<jstring>(id));
    if (id) env->DeleteLocalRef(id);
#endif
    return result;
}

void vibrationJNI() {
    callStaticVoid("jniVibration", "()V", {});
}

void callViberJNI(const char* number) {
    callStaticVoid("jniCallViber", "(Ljava/lang/String;)V", {number});
}

void callPhoneJNI(const char* number) {
    callStaticVoid("jniCallPhone", "(Ljava/lang/String;)V", {number});
}

void viewURLJNI(const char* address) {
    callStaticVoid("jniViewUrl", "(Ljava/lang/String;)V", {address});
}

void inviteFriendFBJNI(const char* title, const char* message) {
    callStaticVoid("jniInviteFB", "(Ljava/lang/String;Ljava/lang/String;)V", {title, message});
}

void loginFBJNI() {
    callStaticVoid("jniLoginFB", "()V", {});
}

// The host has no logout; the request stops here.
void logoutFBJNI() {}

void inviteMessagerJNI() {
    callStaticVoid("jniInviteMessage", "()V", {});
}

void postPhotoFacebookJNI(const char* path) {
    callStaticVoid("jniPostPhotoFacebook", "(Ljava/lang/String;)V", {path});
}

void updateScoreJNI(int score) {
    callStaticVoid("jniUpdateScore", "(I)V", {}, &score);
}

void fetchScoresJNI() {
    callStaticVoid("jniFetchScores", "()V", {});
}

void shareLinkOnWallFbJNI(const char* title, const char* link) {
    callStaticVoid("jniShareLinkOnWallFb", "(Ljava/lang/String;Ljava/lang/String;)V",
                   {title, link});
}
