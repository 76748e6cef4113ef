#include "engine/Hash.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr size_t FILE_CHUNK = 64 * 1024;

struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

std::string Hex(const unsigned char* data, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 0xF];
    }
    return out;
}

std::string Finish(EVP_MD_CTX* ctx) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, md, &len);
    return Hex(md, len);
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

namespace {

std::string Digest(const EVP_MD* md, std::string_view data) {
    MdCtx ctx(EVP_MD_CTX_new());
    EVP_DigestInit_ex(ctx.get(), md, nullptr);
    EVP_DigestUpdate(ctx.get(), data.data(), data.size());
    return Finish(ctx.get());
}

}  // namespace

std::string Md5Hex(std::string_view data) {
    return Digest(EVP_md5(), data);
}

std::string Sha256Hex(std::string_view data) {
    return Digest(EVP_sha256(), data);
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Runs over the longer text whatever the contents, so the time tells only the lengths.
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

struct Md5Stream::Impl {
    MdCtx ctx{EVP_MD_CTX_new()};
};

Md5Stream::Md5Stream() : impl_(new Impl) {
    EVP_DigestInit_ex(impl_->ctx.get(), EVP_md5(), nullptr);
}
Md5Stream::~Md5Stream() {
    delete impl_;
}
Md5Stream::Md5Stream(const Md5Stream& other) : impl_(new Impl) {
    EVP_MD_CTX_copy_ex(impl_->ctx.get(), other.impl_->ctx.get());
}
Md5Stream& Md5Stream::operator=(const Md5Stream& other) {
    if (this != &other) EVP_MD_CTX_copy_ex(impl_->ctx.get(), other.impl_->ctx.get());
    return *this;
}
void Md5Stream::Update(const void* data, size_t length) {
    if (length > 0) EVP_DigestUpdate(impl_->ctx.get(), data, length);
}
std::string Md5Stream::Hex() const {
    // Finished on a copy, so the stream itself can go on.
    MdCtx done(EVP_MD_CTX_new());
    EVP_MD_CTX_copy_ex(done.get(), impl_->ctx.get());
    return Finish(done.get());
}

std::optional<std::string> Md5FileHex(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    MdCtx ctx(EVP_MD_CTX_new());
    EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
    std::vector<char> buf(FILE_CHUNK);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const std::streamsize got = in.gcount();
        if (got > 0) EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(got));
    }
    if (in.bad()) return std::nullopt;
    return Finish(ctx.get());
}

std::string Base64Encode(std::string_view data) {
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    // Line breaks (MIME style) are allowed; any other stray character is an error,
    // which EVP_DecodeBlock alone would not catch.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\n' && c != '\r') clean.push_back(c);
    size_t padding = 0;
    while (!clean.empty() && clean.back() == '=' && padding < 2) {
        clean.pop_back();
        ++padding;
    }
    for (char c : clean)
        if (!IsBase64Char(c)) return std::nullopt;
    if (clean.size() % 4 == 1) return std::nullopt;
    // Padding, when present, must complete the last group exactly.
    const size_t missing = (4 - clean.size() % 4) % 4;
    if (padding != 0 && padding != missing) return std::nullopt;
    if (clean.empty()) return std::string();
    clean.append(missing, '=');
    std::string out(clean.size() / 4 * 3, '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    out.resize(static_cast<size_t>(n) - missing);
    return out;
}

std::string NewGuid() {
    std::array<unsigned char, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
        LogError("hash: no random bytes for a GUID");
        return {};
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    const std::string h = Hex(b.data(), b.size());
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20);
}

}  // namespace engine
