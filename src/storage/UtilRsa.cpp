// RSA with keys in the XML key format (<RSAKeyValue><Modulus>...), PKCS #1 v1.5.
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <memory>

#include "engine/Hash.h"
#include "engine/Log.h"
#include "storage/Utf8.h"
#include "storage/Util.h"

namespace {

struct BnFree {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
struct CtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// The Base64 number inside <tag>...</tag>, big-endian as the XML format writes it.
Bn ReadNumber(const std::string& xml, const std::string& tag) {
    size_t open = xml.find("<" + tag + ">");
    if (open == std::string::npos) return nullptr;
    size_t start = open + tag.size() + 2;
    size_t close = xml.find("</" + tag + ">", start);
    if (close == std::string::npos) return nullptr;
    auto bytes = engine::Base64Decode(xml.substr(start, close - start));
    if (!bytes || bytes->empty()) return nullptr;
    return Bn(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes->data()),
                        static_cast<int>(bytes->size()), nullptr));
}

Pkey LoadKey(const std::string& xml, bool isPrivate) {
    const char* names[] = {"Modulus", "Exponent", "D", "P", "Q", "DP", "DQ", "InverseQ"};
    const char* params[] = {OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_E,
                            OSSL_PKEY_PARAM_RSA_D,         OSSL_PKEY_PARAM_RSA_FACTOR1,
                            OSSL_PKEY_PARAM_RSA_FACTOR2,   OSSL_PKEY_PARAM_RSA_EXPONENT1,
                            OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};
    const int count = isPrivate ? 8 : 2;
    Bn numbers[8];
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(),
                                                                          OSSL_PARAM_BLD_free);
    if (!build) return nullptr;
    for (int i = 0; i < count; ++i) {
        numbers[i] = ReadNumber(xml, names[i]);
        if (!numbers[i] || !OSSL_PARAM_BLD_push_BN(build.get(), params[i], numbers[i].get())) return nullptr;
    }
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> list(OSSL_PARAM_BLD_to_param(build.get()),
                                                                 OSSL_PARAM_free);
    Ctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!list || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
        EVP_PKEY_fromdata(ctx.get(), &key, isPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, list.get()) <=
            0)
        return nullptr;
    return Pkey(key);
}

std::string Utf16LeBytes(const std::string& utf8) {
    // Reuse the escape helpers' notion of UTF-16 through a round trip of code units.
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        if (i + len > utf8.size()) len = 1;
        cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        auto put = [&out](char16_t u) {
            out.push_back(static_cast<char>(u & 0xFF));
            out.push_back(static_cast<char>(u >> 8));
        };
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf8OfUtf16Le(const std::string& bytes) {
    return Utf8OfUtf16Units(bytes.size() / 2, [&bytes](size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                     (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    });
}

std::string OpenSslError() {
    unsigned long code = ERR_get_error();
    if (code == 0) return "unknown error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return text;
}

}  // namespace

std::string Util::RSAEncrypt(const std::string& publickey, const std::string& content) {
    Pkey key = LoadKey(publickey, false);
    if (!key) {
        engine::LogError("RSAEncrypt: the public key cannot be read");
        return "";
    }
    Ctx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    std::string plain = Utf16LeBytes(content);
    size_t length = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                         plain.size()) <= 0) {
        engine::LogError("RSAEncrypt: " + OpenSslError());
        return "";
    }
    std::string cipher(length, '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &length,
                         reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) <= 0) {
        engine::LogError("RSAEncrypt: " + OpenSslError());
        return "";
    }
    cipher.resize(length);
    return engine::Base64Encode(cipher);
}

std::string Util::RSADecrypt(const std::string& privatekey, const std::string& content) {
    Pkey key = LoadKey(privatekey, true);
    if (!key) {
        engine::LogError("RSADecrypt: the private key cannot be read");
        return "";
    }
    auto cipher = engine::Base64Decode(content);
    if (!cipher) {
        engine::LogError("RSADecrypt: the content is not Base64");
        return "";
    }
    Ctx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    size_t length = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(cipher->data());
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_decrypt(ctx.get(), nullptr, &length, in, cipher->size()) <= 0) {
        engine::LogError("RSADecrypt: " + OpenSslError());
        return "";
    }
    std::string plain(length, '\0');
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, in,
                         cipher->size()) <= 0) {
        engine::LogError("RSADecrypt: " + OpenSslError());
        return "";
    }
    plain.resize(length);
    return Utf8OfUtf16Le(plain);
}
