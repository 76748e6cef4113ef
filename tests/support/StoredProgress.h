#pragma once
// Every number the worker tasks store in a progress slot while one of these
// lives, whatever the main thread was handed of them; and the check that what
// a handler was handed is such a hand-over: some of those numbers, in their
// order, ending with the last one.
#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/Worker.h"

namespace qmtest {

class StoredProgress {
public:
    StoredProgress() {
        engine::ProgressSlot::ObserveStores([this](float v) {
            std::lock_guard lock(mutex_);
            values_.push_back(v);
        });
    }
    ~StoredProgress() { engine::ProgressSlot::ObserveStores(nullptr); }
    StoredProgress(const StoredProgress&) = delete;
    StoredProgress& operator=(const StoredProgress&) = delete;

    std::vector<float> Values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<float> values_;
};

inline bool IsHandOverOf(const std::vector<float>& handed, const std::vector<float>& stored) {
    if (stored.empty()) return handed.empty();
    if (handed.empty() || handed.back() != stored.back()) return false;
    auto at = stored.begin();
    for (float v : handed) {
        at = std::find(at, stored.end(), v);
        if (at == stored.end()) return false;
        ++at;
    }
    return true;
}

}  // namespace qmtest
