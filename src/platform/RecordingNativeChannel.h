#pragma once
// A native channel that keeps every call it receives and answers from a table
// of canned results. Tests read the calls back to check method names and
// arguments; the gui test driver can stand it in for the native module.
#include <map>
#include <string>
#include <vector>

#include "platform/NativeChannel.h"

class RecordingNativeChannel : public NativeChannel {
public:
    struct CallRecord {
        std::string method;
        NativeArgs args;
    };

    explicit RecordingNativeChannel(std::string className = "") : className_(std::move(className)) {}

    void Call(const std::string& method, const NativeArgs& args) override;
    std::string CallString(const std::string& method, const NativeArgs& args) override;
    int64_t CallLong(const std::string& method, const NativeArgs& args) override;

    void SetStringResult(const std::string& method, std::string value) {
        strings_[method] = std::move(value);
    }
    void SetLongResult(const std::string& method, int64_t value) { longs_[method] = value; }

    const std::string& ClassName() const { return className_; }
    const std::vector<CallRecord>& Calls() const { return calls_; }
    // Calls of one method, in order.
    std::vector<CallRecord> CallsOf(const std::string& method) const;
    void ClearCalls() { calls_.clear(); }

private:
    std::string className_;
    std::vector<CallRecord> calls_;
    std::map<std::string, std::string> strings_;
    std::map<std::string, int64_t> longs_;
};
