#pragma once
// Masks secrets in text that goes to the log: in a JSON document every value
// whose key names a token, secret, password, signature, credential or receipt
// becomes "***" (at any depth). Text that is no JSON is returned unchanged.
#include <string>

class LogMask {
public:
    LogMask() = delete;
    static std::string MaskJsonText(const std::string& text);
    static bool IsSecretKey(const std::string& key);
};
