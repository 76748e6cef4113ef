#include "platform/RecordingNativeChannel.h"

void RecordingNativeChannel::Call(const std::string& method, const NativeArgs& args) {
    calls_.push_back({method, args});
}

std::string RecordingNativeChannel::CallString(const std::string& method, const NativeArgs& args) {
    calls_.push_back({method, args});
    auto it = strings_.find(method);
    return it == strings_.end() ? std::string() : it->second;
}

int64_t RecordingNativeChannel::CallLong(const std::string& method, const NativeArgs& args) {
    calls_.push_back({method, args});
    auto it = longs_.find(method);
    return it == longs_.end() ? 0 : it->second;
}

std::vector<RecordingNativeChannel::CallRecord> RecordingNativeChannel::CallsOf(
    const std::string& method) const {
    std::vector<CallRecord> out;
    for (const auto& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}
