#pragma once
// A small least-recently-used list of resources by address. The most recently
// used entry is first; putting past the capacity drops the last one and hands
// it back, so the owner can release what it held.
#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct CacheItem {
    std::string key;
    // The loaded resource, a failure marker of the owner, or null.
    std::shared_ptr<void> value;
};

class LruCache {
public:
    explicit LruCache(int capacity);

    // The value under key (null when absent); a hit becomes the most recent.
    std::shared_ptr<void> Get(const std::string& key);
    // A present key only moves to the front and keeps its old value; a new
    // key goes in front. Returns the entry that fell off the end, if any.
    std::optional<CacheItem> Put(const std::string& key, std::shared_ptr<void> value);

    int Capacity() const { return capacity; }
    size_t Count() const { return cache.size(); }
    // The keys, most recent first.
    std::vector<std::string> Keys() const;

private:
    int capacity = 10;
    std::list<CacheItem> cache;
    std::unordered_map<std::string, std::list<CacheItem>::iterator> index;
};
