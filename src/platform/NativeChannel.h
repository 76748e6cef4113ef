#pragma once
// One object of the native module, called by instance-method name. Arguments
// are texts, 32-bit or 64-bit integers, in the order the method declares them.
// Calls are synchronous; a failed call logs and gives the empty result.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using NativeArg = std::variant<std::string, int32_t, int64_t>;
using NativeArgs = std::vector<NativeArg>;

class NativeChannel {
public:
    virtual ~NativeChannel() = default;
    virtual void Call(const std::string& method, const NativeArgs& args) = 0;
    // Methods that answer with a text (empty on failure or a null answer).
    virtual std::string CallString(const std::string& method, const NativeArgs& args) = 0;
    // Methods that answer with a 64-bit integer (0 on failure).
    virtual int64_t CallLong(const std::string& method, const NativeArgs& args) = 0;
};
