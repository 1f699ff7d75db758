// The host bridge: finds static methods of the host application's Java classes through JNI and
// turns Java strings into UTF-8 text. Without a Java VM every lookup answers "not found".
#pragma once

#include <string>

#ifdef KOVRAT_HAVE_JNI
#include <jni.h>
#else
struct _jobject;
typedef _jobject* jstring;
typedef _jobject* jclass;
struct _jmethodID;
typedef _jmethodID* jmethodID;
struct JNIEnv_;
typedef JNIEnv_ JNIEnv;
struct JavaVM_;
typedef JavaVM_ JavaVM;
#endif

namespace kovrat {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference: the caller deletes it
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The JNI environment of the calling thread, attaching the thread to the VM when needed.
    static JNIEnv* getEnv();

    // Looks up a static method by class path ("org/example/PlatformHelper"), name and JNI
    // signature. False, with one error line, when there is no VM, class or method.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath,
                                    const char* methodName, const char* signature);
    // UTF-8 text of a Java string; a null reference gives the empty text.
    static std::string jstring2string(JNIEnv* env, jstring text);
};

}  // namespace kovrat
