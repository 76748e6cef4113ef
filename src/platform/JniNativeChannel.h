#pragma once
// The native channel of Android builds: one Java object, created once with no
// constructor arguments, whose instance methods are called through JNI.
// Compiled only for Android.
#ifdef __ANDROID__
#include <jni.h>

#include <memory>
#include <string>

#include "platform/NativeChannel.h"

class JniNativeChannel : public NativeChannel {
public:
    // className in Java notation ("a.b.C"). nullptr when the class or its
    // no-argument constructor cannot be reached.
    static std::unique_ptr<JniNativeChannel> Create(const std::string& className);
    ~JniNativeChannel() override;

    void Call(const std::string& method, const NativeArgs& args) override;
    std::string CallString(const std::string& method, const NativeArgs& args) override;
    int64_t CallLong(const std::string& method, const NativeArgs& args) override;

private:
    JniNativeChannel(jclass cls, jobject obj) : cls_(cls), obj_(obj) {}
    // Resolves the method for these arguments and the given return type
    // ("V", "J", "Ljava/lang/String;"); null when it is missing.
    jmethodID Resolve(JNIEnv* env, const std::string& method, const NativeArgs& args, const char* ret);

    jclass cls_;
    jobject obj_;
};
#endif
