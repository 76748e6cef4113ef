#ifdef __ANDROID__
#include "platform/JniNativeChannel.h"

#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "platform/JavaText.h"
#include "platform/SDKMgr.h"

namespace {

JavaVM* g_vm = nullptr;
// Classes must be found on the thread that loaded the library (its class
// loader knows the app's classes); this keeps the bridge class found there.
jclass g_bridgeClass = nullptr;
constexpr const char* BRIDGE_CLASS = "quillmoorapp/plugin/AndroidMethodChannel";

JNIEnv* Env() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    if (g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_EDETACHED)
        g_vm->AttachCurrentThread(&env, nullptr);
    return env;
}

bool ClearException(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    engine::LogError("[Native] Java exception in " + what);
    return true;
}

std::string ToJava(const std::string& className) {
    std::string out = className;
    for (char& c : out)
        if (c == '.') c = '/';
    return out;
}

// Texts cross as UTF-16: the JNI "UTF" calls speak modified UTF-8, which an
// emoji or a NUL in our texts would not survive.
std::string FromJString(JNIEnv* env, jstring s) {
    if (!s) return {};
    const jsize length = env->GetStringLength(s);
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (!chars) return {};
    std::string out = JavaText::ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length)));
    env->ReleaseStringChars(s, chars);
    return out;
}

jstring ToJString(JNIEnv* env, const std::string& text) {
    const std::u16string utf16 = JavaText::FromUtf8(text);
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
}

// JNI argument values; texts become local references freed by the caller.
std::vector<jvalue> ToJValues(JNIEnv* env, const NativeArgs& args, std::vector<jobject>& locals) {
    std::vector<jvalue> values;
    for (const auto& a : args) {
        jvalue v{};
        if (auto* s = std::get_if<std::string>(&a)) {
            jstring js = ToJString(env, *s);
            locals.push_back(js);
            v.l = js;
        } else if (auto* i = std::get_if<int32_t>(&a)) {
            v.i = *i;
        } else {
            v.j = std::get<int64_t>(a);
        }
        values.push_back(v);
    }
    return values;
}

void FreeLocals(JNIEnv* env, std::vector<jobject>& locals) {
    for (jobject o : locals) env->DeleteLocalRef(o);
    locals.clear();
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    g_vm = vm;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    if (jclass local = env->FindClass(BRIDGE_CLASS)) {
        g_bridgeClass = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
    }
    ClearException(env, "JNI_OnLoad");
    return JNI_VERSION_1_6;
}

// The native module's way back: a callback of SDKMgr by method name with its
// text payload, from any Java thread; it runs on the main thread.
extern "C" JNIEXPORT void JNICALL Java_quillmoorapp_plugin_AndroidMethodChannel_sendMessage(JNIEnv* env,
                                                                                            jclass,
                                                                                            jstring method,
                                                                                            jstring payload) {
    SDKMgr::PostNativeCallback(FromJString(env, method), FromJString(env, payload));
}

std::unique_ptr<JniNativeChannel> JniNativeChannel::Create(const std::string& className) {
    JNIEnv* env = Env();
    if (!env) {
        engine::LogError("[Native] no Java VM");
        return nullptr;
    }
    const std::string javaName = ToJava(className);
    jclass cls = nullptr;
    if (javaName == BRIDGE_CLASS && g_bridgeClass) {
        cls = static_cast<jclass>(env->NewGlobalRef(g_bridgeClass));
    } else if (jclass local = env->FindClass(javaName.c_str())) {
        cls = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
    }
    if (ClearException(env, "FindClass " + className) || !cls) {
        engine::LogError("[Native] class not found: " + className);
        if (cls) env->DeleteGlobalRef(cls);
        return nullptr;
    }
    jmethodID ctor = env->GetMethodID(cls, "<init>", "()V");
    jobject local = ctor ? env->NewObject(cls, ctor) : nullptr;
    if (ClearException(env, "new " + className) || !local) {
        env->DeleteGlobalRef(cls);
        return nullptr;
    }
    jobject obj = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    return std::unique_ptr<JniNativeChannel>(new JniNativeChannel(cls, obj));
}

JniNativeChannel::~JniNativeChannel() {
    if (JNIEnv* env = Env()) {
        env->DeleteGlobalRef(obj_);
        env->DeleteGlobalRef(cls_);
    }
}

jmethodID JniNativeChannel::Resolve(JNIEnv* env, const std::string& method, const NativeArgs& args,
                                    const char* ret) {
    std::string sig = "(";
    for (const auto& a : args) {
        if (std::holds_alternative<std::string>(a))
            sig += "Ljava/lang/String;";
        else if (std::holds_alternative<int32_t>(a))
            sig += "I";
        else
            sig += "J";
    }
    sig += ")";
    sig += ret;
    jmethodID id = env->GetMethodID(cls_, method.c_str(), sig.c_str());
    if (ClearException(env, method + sig) || !id) {
        engine::LogError("[Native] method not found: " + method + sig);
        return nullptr;
    }
    return id;
}

void JniNativeChannel::Call(const std::string& method, const NativeArgs& args) {
    JNIEnv* env = Env();
    if (!env) return;
    jmethodID id = Resolve(env, method, args, "V");
    if (!id) return;
    std::vector<jobject> locals;
    std::vector<jvalue> values = ToJValues(env, args, locals);
    env->CallVoidMethodA(obj_, id, values.data());
    ClearException(env, method);
    FreeLocals(env, locals);
}

std::string JniNativeChannel::CallString(const std::string& method, const NativeArgs& args) {
    JNIEnv* env = Env();
    if (!env) return {};
    jmethodID id = Resolve(env, method, args, "Ljava/lang/String;");
    if (!id) return {};
    std::vector<jobject> locals;
    std::vector<jvalue> values = ToJValues(env, args, locals);
    auto result = static_cast<jstring>(env->CallObjectMethodA(obj_, id, values.data()));
    std::string out;
    if (!ClearException(env, method)) out = FromJString(env, result);
    if (result) env->DeleteLocalRef(result);
    FreeLocals(env, locals);
    return out;
}

int64_t JniNativeChannel::CallLong(const std::string& method, const NativeArgs& args) {
    JNIEnv* env = Env();
    if (!env) return 0;
    jmethodID id = Resolve(env, method, args, "J");
    if (!id) return 0;
    std::vector<jobject> locals;
    std::vector<jvalue> values = ToJValues(env, args, locals);
    jlong result = env->CallLongMethodA(obj_, id, values.data());
    FreeLocals(env, locals);
    return ClearException(env, method) ? 0 : static_cast<int64_t>(result);
}
#endif
