#include "storage/LruCache.h"

#include <algorithm>
#include <utility>

LruCache::LruCache(int capacity) : capacity(capacity) {}

std::shared_ptr<void> LruCache::Get(const std::string& key) {
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    cache.splice(cache.begin(), cache, it->second);
    return it->second->value;
}

std::optional<CacheItem> LruCache::Put(const std::string& key, std::shared_ptr<void> value) {
    if (auto it = index.find(key); it != index.end()) {
        cache.splice(cache.begin(), cache, it->second);
    } else {
        cache.push_front(CacheItem{key, std::move(value)});
        index[key] = cache.begin();
    }
    if (cache.size() <= static_cast<size_t>(std::max(capacity, 0))) return std::nullopt;
    CacheItem evicted = std::move(cache.back());
    cache.pop_back();
    index.erase(evicted.key);
    return evicted;
}

std::vector<std::string> LruCache::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(cache.size());
    for (const auto& item : cache) keys.push_back(item.key);
    return keys;
}
