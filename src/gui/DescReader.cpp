#include "gui/DescReader.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Log.h"

namespace gui {
namespace {

constexpr const char* DEFAULT_USED = "; the default is used";

struct Context {
    std::string package;
    std::string item;
};

// Descriptions are read on the main thread only.
std::vector<Context>& Scopes() {
    static std::vector<Context> scopes;
    return scopes;
}

const char* TypeText(const nlohmann::json& value) {
    if (value.is_string()) return "a string";
    if (value.is_boolean()) return "a boolean";
    if (value.is_number()) return "a number";
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    return "null";
}

// The field of an object description, or nullptr when absent.
const nlohmann::json* Find(const nlohmann::json& desc, const char* field) {
    if (!desc.is_object()) return nullptr;
    auto it = desc.find(field);
    return it == desc.end() ? nullptr : &*it;
}

void WrongType(const char* field, const nlohmann::json& value, const char* expected) {
    DescReader::Report(field, std::string("is ") + TypeText(value) + ", not " + expected + DEFAULT_USED);
}

}  // namespace

DescReader::Scope::Scope(const std::string& package, const std::string& item) {
    Scopes().push_back({package, item});
}

DescReader::Scope::Scope(const std::string& child) {
    auto& scopes = Scopes();
    Context context = scopes.empty() ? Context{} : scopes.back();
    context.item += (context.item.empty() ? "" : " > ") + child;
    scopes.push_back(std::move(context));
}

DescReader::Scope::~Scope() {
    Scopes().pop_back();
}

void DescReader::Report(const std::string& field, const std::string& problem) {
    const auto& scopes = Scopes();
    std::string where = "UI: ";
    if (scopes.empty())
        where += "a description";
    else
        where += "package '" + scopes.back().package + "' item '" + scopes.back().item + "'";
    engine::LogError(where + ": field '" + field + "' " + problem);
}

float DescReader::Float(const nlohmann::json& desc, const char* field, float fallback) {
    const nlohmann::json* value = Find(desc, field);
    if (!value) return fallback;
    if (!value->is_number()) {
        WrongType(field, *value, "a number");
        return fallback;
    }
    return value->get<float>();
}

double DescReader::Double(const nlohmann::json& desc, const char* field, double fallback) {
    const nlohmann::json* value = Find(desc, field);
    if (!value) return fallback;
    if (!value->is_number()) {
        WrongType(field, *value, "a number");
        return fallback;
    }
    return value->get<double>();
}

int DescReader::Int(const nlohmann::json& desc, const char* field, int fallback) {
    const nlohmann::json* value = Find(desc, field);
    if (!value) return fallback;
    if (!value->is_number()) {
        WrongType(field, *value, "a number");
        return fallback;
    }
    return value->get<int>();
}

bool DescReader::Bool(const nlohmann::json& desc, const char* field, bool fallback) {
    const nlohmann::json* value = Find(desc, field);
    if (!value) return fallback;
    if (!value->is_boolean()) {
        WrongType(field, *value, "a boolean");
        return fallback;
    }
    return value->get<bool>();
}

std::string DescReader::String(const nlohmann::json& desc, const char* field, const std::string& fallback) {
    const nlohmann::json* value = Find(desc, field);
    if (!value) return fallback;
    if (!value->is_string()) {
        WrongType(field, *value, "a string");
        return fallback;
    }
    return value->get<std::string>();
}

bool DescReader::Numbers(const nlohmann::json& desc, const char* field, float* out, size_t count) {
    const nlohmann::json* value = Find(desc, field);
    if (!value) return false;
    return NumberArray(*value, field, out, count, count) == count;
}

size_t DescReader::NumberArray(const nlohmann::json& value, const std::string& field, float* out,
                               size_t minCount, size_t maxCount) {
    const std::string expected = "an array of " + std::to_string(minCount) + " numbers";
    if (!value.is_array()) {
        Report(field, std::string("is ") + TypeText(value) + ", not " + expected + DEFAULT_USED);
        return 0;
    }
    if (value.size() < minCount) {
        Report(field, "has " + std::to_string(value.size()) + " entries, not " + expected + DEFAULT_USED);
        return 0;
    }
    const size_t count = std::min(value.size(), maxCount);
    for (size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) {
            Report(field, "holds " + std::string(TypeText(value[i])) + " at " + std::to_string(i) + ", not " +
                              expected + DEFAULT_USED);
            return 0;
        }
    }
    for (size_t i = 0; i < count; ++i) out[i] = value[i].get<float>();
    return count;
}

const nlohmann::json& DescReader::Any(const nlohmann::json& desc, const char* field) {
    static const nlohmann::json null;
    const nlohmann::json* value = Find(desc, field);
    return value ? *value : null;
}

const nlohmann::json* DescReader::Array(const nlohmann::json& desc, const char* field) {
    const nlohmann::json* value = Find(desc, field);
    if (!value) return nullptr;
    if (!value->is_array()) {
        WrongType(field, *value, "an array");
        return nullptr;
    }
    return value;
}

const nlohmann::json* DescReader::Object(const nlohmann::json& desc, const char* field) {
    const nlohmann::json* value = Find(desc, field);
    if (!value) return nullptr;
    if (!value->is_object()) {
        WrongType(field, *value, "an object");
        return nullptr;
    }
    return value;
}

}  // namespace gui
