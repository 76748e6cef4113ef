#pragma once
// A value or an error, mapped once at the edge from library error codes.
#include <string>
#include <utility>
#include <variant>

namespace engine {

struct Error {
    int code = 0;
    std::string message;
};

// Must be read: a failure that nobody looks at is a failure reported as success.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}
    bool Ok() const { return data_.index() == 0; }
    explicit operator bool() const { return Ok(); }
    T& Value() { return std::get<0>(data_); }
    const T& Value() const { return std::get<0>(data_); }
    const Error& Err() const { return std::get<1>(data_); }

private:
    std::variant<T, Error> data_;
};

struct Unit {};
using Status = Result<Unit>;
inline Status Success() {
    return Status(Unit{});
}
inline Status Failure(std::string message, int code = -1) {
    return Status(Error{code, std::move(message)});
}

}  // namespace engine
