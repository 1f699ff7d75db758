// JNI look-ups that leave no Java exception pending, per-thread attachment with automatic
// detachment, and exact UTF-16 <-> UTF-8 conversion of strings.
#include "engine/runtime/JniHelper.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/base/Log.h"

namespace kovrat {

namespace {

// Bridges native code to a Java VM: it keeps the VM pointer, gives the calling thread an
// environment, resolves static methods and converts text between UTF-16 and UTF-8. A look-up runs
// from getStaticMethodInfo through getEnv, which may attach the thread, to findClass, which
// prefers the stored class loader. The VM must be set before a look-up can succeed. The VM pointer
// is atomic and the loader pair sits behind a mutex, as both are shared between threads. Without
// KOVRAT_HAVE_JNI, stubs report failure or return empty results.
std::atomic<JavaVM*> gVm{nullptr};

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    gVm.store(vm);
}

JavaVM* JniHelper::getJavaVM() {
    return gVm.load();
}

#ifdef KOVRAT_HAVE_JNI

namespace {

std::mutex gLoaderMutex;
// Guarded by gLoaderMutex together with gLoadClass; the two are replaced as a pair, so a reader
// never combines one loader with another's method ID.
jobject gLoader = nullptr;  // a global reference
jmethodID gLoadClass = nullptr;

// Detaches a thread this file attached, when the thread ends: the VM refuses to shut down while
// attached threads are left, and each keeps a Java Thread object alive.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
// Its vm stays null unless getEnv attached this thread, so a thread that was attached elsewhere is
// not detached here.
thread_local AttachedThread tAttached;

// Returns true when an exception was pending. Most JNI calls are not allowed while one is, so
// callers run this before going on.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Expects a value no greater than 0x10FFFF. For example, 0x1F600 takes the last branch and becomes
// F0 9F 98 80.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string utf16ToUtf8(const jchar* s, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        // The i + 1 < n test comes before s[i + 1] is read, so a high surrogate at the end of the
        // text falls through to the replacement below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

// One code point from UTF-8 at s[i], advancing i; U+FFFD (one byte consumed) for anything that
// is not the shortest encoding of a scalar value.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // The leading bits of the first byte give the length; 0 marks a stray continuation byte or a
    // byte that cannot start a sequence.
    size_t len = b < 0x80           ? 1
                 : (b >> 5) == 0x6  ? 2
                 : (b >> 4) == 0xE  ? 3
                 : (b >> 3) == 0x1E ? 4
                                    : 0;
    // Also catches a sequence cut off by the end of the text, so the loop below cannot read past
    // it.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
        unsigned char cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0) != 0x80) {
            // Only the first byte is skipped, so the byte that broke the sequence is decoded
            // afresh: C3 41 yields U+FFFD and then 'A'.
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    // Smallest value that needs each length, indexed by len. C0 80 decodes to 0, below 0x80, and
    // is refused as overlong; E2 82 AC gives 0x20AC, above 0x800, and passes.
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return c;
}

// Through the application's class loader when one is kept, else FindClass. Null, with nothing
// pending, when neither knows the class.
jclass findClass(JNIEnv* env, const char* classPath) {
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLoaderMutex);
        if (gLoader) {
            // The local reference is taken under the lock and keeps the loader alive even if
            // setClassLoaderFrom deletes the global one meanwhile. The Java call can then run
            // without holding the mutex.
            loader = env->NewLocalRef(gLoader);
            loadClass = gLoadClass;
        }
    }
    if (loader) {
        std::string dotted(classPath);
        // ClassLoader.loadClass wants dots between packages, whereas FindClass wants slashes, so
        // the original classPath is kept for the fallback.
        for (char& c : dotted) {
            if (c == '/') c = '.';
        }
        jstring name = JniHelper::string2jstring(env, dotted);
        jobject found = nullptr;
        if (name) {
            found = env->CallObjectMethod(loader, loadClass, name);
            if (clearException(env)) found = nullptr;
            env->DeleteLocalRef(name);
        }
        env->DeleteLocalRef(loader);
        if (found) return static_cast<jclass>(found);
    }
    jclass cls = env->FindClass(classPath);
    if (clearException(env)) cls = nullptr;
    return cls;
}

}  // namespace

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = getJavaVM();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // Threads already attached leave here, including those attached by an earlier call, so
    // attachment happens once per thread.
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) {
        klog("JniHelper: GetEnv failed (%d)", static_cast<int>(rc));
        return nullptr;
    }
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("kovrat-native"), nullptr};
#if defined(__ANDROID__)
    // Android's jni.h declares this parameter as JNIEnv**, the desktop header as void**, hence the
    // two calls.
    rc = vm->AttachCurrentThread(&env, &args);
#else
    rc = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
    if (rc != JNI_OK || !env) {
        klog("JniHelper: cannot attach this thread to the Java VM (%d)", static_cast<int>(rc));
        return nullptr;
    }
    // Arms the thread-local destructor, and only after attaching has succeeded.
    tAttached.vm = vm;
    return env;
}

// Asks the class for its loader through Class.getClassLoader, then swaps the result into the
// shared pair. The failure paths return before the swap, so a previously kept loader stays in use.
bool JniHelper::setClassLoaderFrom(JNIEnv* env, jclass anyApplicationClass) {
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    if (env && anyApplicationClass) {
        jclass classClass = env->GetObjectClass(anyApplicationClass);
        jmethodID getClassLoader =
            env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        if (!clearException(env) && getClassLoader) {
            loader = env->CallObjectMethod(anyApplicationClass, getClassLoader);
            if (clearException(env)) loader = nullptr;
        }
        env->DeleteLocalRef(classClass);
        if (loader) {
            jclass loaderClass = env->GetObjectClass(loader);
            loadClass =
                env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
            if (clearException(env)) loadClass = nullptr;
            env->DeleteLocalRef(loaderClass);
        }
        if (!loader || !loadClass) {
            // A class of the boot loader has no loader object; nothing to keep.
            if (loader) env->DeleteLocalRef(loader);
            klog("JniHelper: cannot get the class loader of the given class");
            return false;
        }
        // A local reference is valid only on this thread and for the current native call; other
        // threads need a global one.
        jobject global = env->NewGlobalRef(loader);
        env->DeleteLocalRef(loader);
        loader = global;
        if (!loader) {
            klog("JniHelper: cannot keep the class loader (out of memory)");
            return false;
        }
    }
    jobject old = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLoaderMutex);
        old = gLoader;
        gLoader = loader;
        gLoadClass = loadClass;
    }
    // Deleted after the swap and outside the lock, once no new look-up can pick it up.
    if (old) {
        JNIEnv* current = env ? env : getEnv();
        if (current) current->DeleteGlobalRef(old);
    }
    return true;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath,
                                    const char* methodName, const char* signature) {
    if (!classPath || !methodName || !signature) {
        klog("JniHelper: cannot call a method without class, name and signature");
        return false;
    }
    if (!getJavaVM()) {
        klog("JniHelper: no Java VM; cannot call %s.%s%s", classPath, methodName, signature);
        return false;
    }
    JNIEnv* env = getEnv();
    if (!env) {
        klog("JniHelper: no JNI environment on this thread; cannot call %s.%s%s", classPath,
             methodName, signature);
        return false;
    }
    jclass cls = findClass(env, classPath);
    if (!cls) {
        klog("JniHelper: class %s not found; cannot call %s.%s%s", classPath, classPath, methodName,
             signature);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    // clearException stands first so that it runs even when the method is null; the
    // NoSuchMethodError would otherwise stay pending.
    if (clearException(env) || !method) {
        env->DeleteLocalRef(cls);
        klog("JniHelper: static method %s.%s%s not found", classPath, methodName, signature);
        return false;
    }
    // info is written only on success; after a failure it keeps what the caller had in it.
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

std::string JniHelper::jstring2string(JNIEnv* env, jstring text) {
    if (!env || !text) return {};
    // Counts UTF-16 units, not characters. It is needed because the array from GetStringChars is
    // not guaranteed to end with a zero.
    jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        clearException(env);
        return {};
    }
    std::string out = utf16ToUtf8(chars, static_cast<size_t>(length));
    env->ReleaseStringChars(text, chars);
    return out;
}

jstring JniHelper::string2jstring(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    std::vector<jchar> units;
    // Enough without regrowth: a four-byte sequence makes two units, and shorter sequences or an
    // invalid byte make one.
    units.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t c = nextCodePoint(text, i);
        if (c >= 0x10000) {
            // Splits the value into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving D83D
            // and DE00.
            c -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (c >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(c));
        }
    }
    // data() of an empty vector may be null, so an empty text passes this address with length 0.
    static const jchar kNothing = 0;
    jstring s =
        env->NewString(units.empty() ? &kNothing : units.data(), static_cast<jsize>(units.size()));
    if (clearException(env)) return nullptr;
    return s;
}

#else  // no JNI on this system: the bridge exists but knows no VM

JNIEnv* JniHelper::getEnv() {
    return nullptr;
}

bool JniHelper::setClassLoaderFrom(JNIEnv*, jclass) {
    return false;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo&, const char* classPath, const char* methodName,
                                    const char* signature) {
    // Passing null to %s is undefined, so missing names are printed as "?".
    klog("JniHelper: no Java VM; cannot call %s.%s%s", classPath ? classPath : "?",
         methodName ? methodName : "?", signature ? signature : "?");
    return false;
}

std::string JniHelper::jstring2string(JNIEnv*, jstring) {
    return {};
}

jstring JniHelper::string2jstring(JNIEnv*, const std::string&) {
    return nullptr;
}

#endif

}  // namespace kovrat
