// The inbound half of the host bridge: the native methods of the host class PlatformHelper, and
// JNI_OnLoad for a host that loads the game as a shared library. They run on whatever thread the
// host calls from.
#ifdef KOVRAT_HAVE_JNI

#include <jni.h>

#include "engine/base/Log.h"
#include "engine/runtime/JniHelper.h"
#include "platform/HostCalls.h"
#include "platform/PlatformHelper.h"

// KOVRAT_JNI_PREFIX is "Java_" + the mangled class name, computed by the build from
// KOVRAT_HOST_PACKAGE: '_' becomes "_1", then '/' becomes '_' (org/kovrat/host ->
// Java_org_kovrat_host_PlatformHelper). Package names outside [A-Za-z0-9_/] are refused there.
#ifndef KOVRAT_JNI_PREFIX
#error "KOVRAT_JNI_PREFIX must name the host class in JNI form, e.g. Java_org_kovrat_host_PlatformHelper"
#endif
#define KOVRAT_JNI_JOIN2(prefix, name) prefix##_##name
#define KOVRAT_JNI_JOIN(prefix, name) KOVRAT_JNI_JOIN2(prefix, name)
#define KOVRAT_JNI_NATIVE(name) KOVRAT_JNI_JOIN(KOVRAT_JNI_PREFIX, name)

using kovrat::JniHelper;

// The second argument is the host class for static natives and the object otherwise; neither is
// used.
extern "C" {

JNIEXPORT void JNICALL KOVRAT_JNI_NATIVE(nativeReceiveLoginFB)(JNIEnv* env, jobject, jstring a,
                                                               jstring b, jstring c) {
    PlatformHelper::getInstance()->receiveLoginFB(JniHelper::jstring2string(env, a),
                                                  JniHelper::jstring2string(env, b),
                                                  JniHelper::jstring2string(env, c));
}

JNIEXPORT void JNICALL KOVRAT_JNI_NATIVE(nativeCallbackPlatform)(JNIEnv* env, jobject, jint code,
                                                                 jstring text) {
    PlatformHelper::getInstance()->callbackPlatform(static_cast<int>(code),
                                                    JniHelper::jstring2string(env, text));
}

JNIEXPORT void JNICALL KOVRAT_JNI_NATIVE(nativeReceiveListScores)(JNIEnv* env, jobject,
                                                                  jstring json) {
    PlatformHelper::getInstance()->onListScoreFBAndroid(JniHelper::jstring2string(env, json));
}

// Runs on the thread that loads the library, whose class loader knows the host's classes; the
// loader is kept so that threads the game attaches later find them too.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHelper::setJavaVM(vm);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) {
        klog("JNI_OnLoad: no JNI environment on the loading thread");
        return JNI_VERSION_1_6;
    }
    const std::string classPath = hostClassPath();
    jclass host = env->FindClass(classPath.c_str());
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        host = nullptr;
    }
    if (host) {
        JniHelper::setClassLoaderFrom(env, host);
        env->DeleteLocalRef(host);
    } else {
        klog("JNI_OnLoad: host class %s not found; host calls use the system class loader",
             classPath.c_str());
    }
    return JNI_VERSION_1_6;
}

}  // extern "C"

#endif  // KOVRAT_HAVE_JNI
