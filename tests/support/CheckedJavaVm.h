// The Java VM of the test programs that run the host bridge for real: made once per program with
// JNI checking on, and everything it prints (the checker's warnings included) kept, so that a
// test can fail on what the VM said while it ran. Header only: the JNI tests link either the
// support library or the game's host library, and only they have a VM.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace ktest {

namespace vm_output {

inline std::mutex& mutex() {
    static std::mutex m;
    return m;
}

inline std::vector<std::string>& lines() {
    static std::vector<std::string> kept;
    return kept;
}

// The VM's vfprintf hook: prints as usual and keeps the text.
inline jint JNICALL capture(FILE* stream, const char* format, va_list args) {
    char buf[4096];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    std::fputs(buf, stream);
    std::lock_guard<std::mutex> lock(mutex());
    lines().emplace_back(buf);
    return n;
}

}  // namespace vm_output

// Creates the VM with the given class path and -Xcheck:jni. A process can only ever create one,
// and it stays: ending it costs a wait for its threads.
inline jint createCheckedJavaVm(const std::string& classes, JavaVM** vm, JNIEnv** env) {
    std::string classPath = "-Djava.class.path=" + classes;
    std::string checkJni = "-Xcheck:jni";
    std::string hook = "vfprintf";
    JavaVMOption options[3];
    options[0].optionString = classPath.data();
    options[0].extraInfo = nullptr;
    options[1].optionString = checkJni.data();
    options[1].extraInfo = nullptr;
    options[2].optionString = hook.data();
    options[2].extraInfo = reinterpret_cast<void*>(&vm_output::capture);
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_6;
    args.nOptions = 3;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    return JNI_CreateJavaVM(vm, reinterpret_cast<void**>(env), &args);
}

// What the VM printed since the last look.
inline std::vector<std::string> takeVmOutput() {
    std::lock_guard<std::mutex> lock(vm_output::mutex());
    std::vector<std::string> out;
    out.swap(vm_output::lines());
    return out;
}

// Fails the running test once for every line the VM printed since the last look.
inline void failOnVmOutput() {
    for (const std::string& line : takeVmOutput()) ADD_FAILURE() << "the VM said: " << line;
}

}  // namespace ktest
