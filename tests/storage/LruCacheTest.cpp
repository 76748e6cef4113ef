#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "storage/LruCache.h"

namespace {

std::shared_ptr<void> Value(int v) {
    return std::make_shared<int>(v);
}
int Of(const std::shared_ptr<void>& value) {
    return value ? *std::static_pointer_cast<int>(value) : -1;
}

// One step of a script: put key=value (value -1 puts null) or get key; what it gives back.
struct Step {
    char op;  // 'P' or 'G'
    std::string key;
    int value;            // put: the value to store; get: the value expected (-1: null)
    std::string evicted;  // put: the key expected to fall off ("" none)
};

struct Script {
    const char* name;
    int capacity;
    std::vector<Step> steps;
    std::vector<std::string> keysAfter;  // most recent first
};

TEST(LruCacheTest, ScriptsOfPutsAndGets) {
    const std::vector<Script> scripts = {
        {"fills up to capacity without evicting",
         3,
         {{'P', "a", 1, ""}, {'P', "b", 2, ""}, {'P', "c", 3, ""}},
         {"c", "b", "a"}},
        {"the least recent falls off",
         3,
         {{'P', "a", 1, ""}, {'P', "b", 2, ""}, {'P', "c", 3, ""}, {'P', "d", 4, "a"}},
         {"d", "c", "b"}},
        {"a get makes an entry the most recent",
         3,
         {{'P', "a", 1, ""}, {'P', "b", 2, ""}, {'P', "c", 3, ""}, {'G', "a", 1, ""}, {'P', "d", 4, "b"}},
         {"d", "a", "c"}},
        {"a put on a present key moves it and keeps its old value",
         3,
         {{'P', "a", 1, ""},
          {'P', "b", 2, ""},
          {'P', "a", 9, ""},
          {'G', "a", 1, ""},
          {'P', "c", 3, ""},
          {'P', "d", 4, "b"}},
         {"d", "c", "a"}},
        {"a stored null stays null when a value comes",
         2,
         {{'P', "a", -1, ""}, {'P', "a", 5, ""}, {'G', "a", -1, ""}},
         {"a"}},
        {"a missing key gets null and changes nothing",
         2,
         {{'P', "a", 1, ""}, {'P', "b", 2, ""}, {'G', "x", -1, ""}, {'P', "c", 3, "a"}},
         {"c", "b"}},
        {"capacity one keeps only the newest",
         1,
         {{'P', "a", 1, ""}, {'P', "b", 2, "a"}, {'P', "b", 3, ""}, {'G', "b", 2, ""}},
         {"b"}},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.name);
        LruCache cache(script.capacity);
        for (size_t i = 0; i < script.steps.size(); ++i) {
            const Step& step = script.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            if (step.op == 'G') {
                EXPECT_EQ(Of(cache.Get(step.key)), step.value);
                continue;
            }
            std::optional<CacheItem> evicted =
                cache.Put(step.key, step.value < 0 ? nullptr : Value(step.value));
            EXPECT_EQ(evicted ? evicted->key : "", step.evicted);
        }
        EXPECT_EQ(cache.Keys(), script.keysAfter);
        EXPECT_LE(cache.Count(), static_cast<size_t>(script.capacity));
    }
}

TEST(LruCacheTest, TheEvictedEntryCarriesItsValue) {
    LruCache cache(1);
    cache.Put("a", Value(7));
    std::optional<CacheItem> evicted = cache.Put("b", Value(8));
    ASSERT_TRUE(evicted);
    EXPECT_EQ(evicted->key, "a");
    EXPECT_EQ(Of(evicted->value), 7);
    EXPECT_EQ(Of(cache.Get("a")), -1);
}

}  // namespace
