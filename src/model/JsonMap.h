#pragma once
// Field-by-name mapping of service JSON onto plain records. A missing key or a
// JSON null leaves the field at its default; a value of the wrong kind throws
// JsonMapError, which the code that received the text turns into a failure.
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

struct JsonMapError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class JsonMap {
public:
    using Json = nlohmann::json;

    // Reads j[key] into out when present and not null.
    template <typename T>
    static void Read(const Json& j, const char* key, T& out) {
        if (!j.is_object()) throw JsonMapError(std::string("expected an object around \"") + key + "\"");
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return;
        try {
            Value(*it, out);
        } catch (const JsonMapError& e) {
            throw JsonMapError(std::string("\"") + key + "\": " + e.what());
        }
    }

    // Whether j carries key with a value (not null).
    static bool Has(const Json& j, const char* key) {
        if (!j.is_object()) return false;
        auto it = j.find(key);
        return it != j.end() && !it->is_null();
    }

    static void Value(const Json& v, std::string& out) {
        if (!v.is_string()) throw JsonMapError("expected text, got " + std::string(v.type_name()));
        out = v.get<std::string>();
    }

    static void Value(const Json& v, bool& out) {
        if (v.is_boolean()) {
            out = v.get<bool>();
            return;
        }
        // Services often send flags as 0/1.
        if (v.is_number_integer()) {
            out = v.get<int64_t>() != 0;
            return;
        }
        throw JsonMapError("expected a flag, got " + std::string(v.type_name()));
    }

    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) static void Value(const Json& v, T& out) {
        out = static_cast<T>(Integer(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }

    template <typename T>
    requires std::is_floating_point_v<T>
    static void Value(const Json& v, T& out) {
        if (!v.is_number()) throw JsonMapError("expected a number, got " + std::string(v.type_name()));
        out = v.get<T>();
    }

    template <typename T>
    requires std::is_enum_v<T>
    static void Value(const Json& v, T& out) {
        using U = std::underlying_type_t<T>;
        U raw{};
        Value(v, raw);
        out = static_cast<T>(raw);
    }

    template <typename T>
    static void Value(const Json& v, std::vector<T>& out) {
        if (!v.is_array()) throw JsonMapError("expected a list, got " + std::string(v.type_name()));
        std::vector<T> items;
        items.reserve(v.size());
        for (const auto& e : v) {
            T item{};
            if (!e.is_null()) Value(e, item);
            items.push_back(std::move(item));
        }
        out = std::move(items);
    }

    template <typename T>
    static void Value(const Json& v, std::shared_ptr<T>& out) {
        auto item = std::make_shared<T>();
        Value(v, *item);
        out = std::move(item);
    }

    template <typename T>
    static void Value(const Json& v, std::map<std::string, T>& out) {
        if (!v.is_object()) throw JsonMapError("expected an object, got " + std::string(v.type_name()));
        std::map<std::string, T> items;
        for (auto it = v.begin(); it != v.end(); ++it) {
            T item{};
            if (!it->is_null()) Value(*it, item);
            items.emplace(it.key(), std::move(item));
        }
        out = std::move(items);
    }

    static void Value(const Json& v, Json& out) { out = v; }

    // Records: anything with a member FromJson(const Json&).
    template <typename T>
    requires requires(T& t, const Json& j) { t.FromJson(j); }
    static void Value(const Json& v, T& out) {
        if (!v.is_object()) throw JsonMapError("expected an object, got " + std::string(v.type_name()));
        out.FromJson(v);
    }

    // Parses text, refusing it as soon as it nests deeper than maxDepth arrays
    // and objects (0: no bound), so a hostile answer never becomes a tree that
    // a recursive copy or dump would overflow the stack on. Throws JsonMapError
    // or the parser's own error.
    static Json ParseBounded(const std::string& text, int maxDepth) {
        if (maxDepth <= 0) return Json::parse(text);
        Json::parser_callback_t bound = [maxDepth](int depth, Json::parse_event_t event, Json&) {
            // `depth` is that of the container's parent: the top level opens at 0.
            if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
                depth >= maxDepth)
                throw JsonMapError("nested deeper than " + std::to_string(maxDepth) + " levels");
            return true;
        };
        return Json::parse(text, bound);
    }

    // Parses text and maps it onto a record; false (with why) when it cannot be read.
    template <typename T>
    static bool Parse(const std::string& text, T& out, std::string& why, int maxDepth = 0) {
        try {
            Json j = ParseBounded(text, maxDepth);
            Value(j, out);
            return true;
        } catch (const std::exception& e) {
            why = e.what();
            return false;
        }
    }

private:
    static int64_t Integer(const Json& v, int64_t lo, uint64_t hi) {
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u > hi) throw JsonMapError("number out of range");
            return static_cast<int64_t>(u);
        }
        if (v.is_number_integer()) {
            auto i = v.get<int64_t>();
            if (i < lo || (i > 0 && static_cast<uint64_t>(i) > hi)) throw JsonMapError("number out of range");
            return i;
        }
        if (v.is_number_float()) {
            double d = v.get<double>();
            if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(lo) ||
                d > static_cast<double>(hi))
                throw JsonMapError("expected a whole number");
            return static_cast<int64_t>(d);
        }
        throw JsonMapError("expected a number, got " + std::string(v.type_name()));
    }
};
