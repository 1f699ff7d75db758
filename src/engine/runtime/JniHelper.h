// The host bridge: finds static methods of the host application's Java classes through JNI and
// converts between Java strings and UTF-8 text. Without a Java VM every lookup answers "not found".
#pragma once

#include <string>

#ifdef KOVRAT_HAVE_JNI
#include <jni.h>
#else
struct _jobject;
typedef _jobject* jobject;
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
    // The JNI environment of the calling thread. A thread that is not attached yet is attached
    // and then detached automatically when it ends. Null without a VM.
    static JNIEnv* getEnv();

    // FindClass on a thread attached from native code only sees system classes. Keeping the
    // class loader of one application class (from JNI_OnLoad, say) lets every thread find the
    // application's classes. A null class forgets the loader. False, with a log line, when the
    // loader cannot be obtained.
    static bool setClassLoaderFrom(JNIEnv* env, jclass anyApplicationClass);

    // Looks up a static method by class path ("org/example/PlatformHelper"), name and JNI
    // signature, on the calling thread's environment. False, with one error line and no pending
    // Java exception, when there is no VM, class or method.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath,
                                    const char* methodName, const char* signature);
    // UTF-8 text of a Java string (unpaired surrogates become U+FFFD); a null reference gives
    // the empty text.
    static std::string jstring2string(JNIEnv* env, jstring text);
    // A new local Java string from UTF-8 text (invalid bytes become U+FFFD). NewStringUTF takes
    // modified UTF-8 and mangles characters beyond U+FFFF, so use this instead. Null on failure.
    static jstring string2jstring(JNIEnv* env, const std::string& text);
};

}  // namespace kovrat
