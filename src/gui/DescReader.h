#pragma once
// Typed reads of authored descriptions (package items, their children,
// controllers, gears and transitions). Authored data can be wrong: a field of
// another type than the toolkit expects is logged with the package, the item
// and the field, and the caller's default is used. No read here throws.
//
// A description that is no object reads as absent (its owner logs that). The
// item being built is named by the innermost Scope alive on the main thread.
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace gui {

class DescReader {
public:
    // Names what is being read for the logs: an item of a package, or a child
    // of the item in the enclosing scope.
    class Scope {
    public:
        Scope(const std::string& package, const std::string& item);
        explicit Scope(const std::string& child);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    static float Float(const nlohmann::json& desc, const char* field, float fallback);
    static double Double(const nlohmann::json& desc, const char* field, double fallback);
    static int Int(const nlohmann::json& desc, const char* field, int fallback);
    static bool Bool(const nlohmann::json& desc, const char* field, bool fallback);
    static std::string String(const nlohmann::json& desc, const char* field, const std::string& fallback);
    // `count` numbers of an array field ("size": [w, h], "margin": [t, b, l, r]);
    // false with `out` untouched when the field is absent or malformed.
    static bool Numbers(const nlohmann::json& desc, const char* field, float* out, size_t count);
    // Reads `value` itself as an array of at least `minCount` numbers, at most
    // `maxCount` of them into `out`. Returns how many were read (0: malformed,
    // logged under `field`, and `out` untouched).
    static size_t NumberArray(const nlohmann::json& value, const std::string& field, float* out,
                              size_t minCount, size_t maxCount);
    // The field of any type, null when absent.
    static const nlohmann::json& Any(const nlohmann::json& desc, const char* field);
    // The field when it is an array (an object); nullptr when absent or of another type.
    static const nlohmann::json* Array(const nlohmann::json& desc, const char* field);
    static const nlohmann::json* Object(const nlohmann::json& desc, const char* field);

    // Logs a malformed field of what is being read.
    static void Report(const std::string& field, const std::string& problem);
};

}  // namespace gui
