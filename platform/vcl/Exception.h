// Exceptions of the class library and overflow-checked integer arithmetic.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vcl {

// The base of every exception the class library and the components raise;
// Message is the text a user sees.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class EIntOverflow : public Exception {
public:
    EIntOverflow() : Exception("Integer overflow") {}
};

class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// The text of `e` for a person: a failed allocation ("not enough
// memory") or a container past its size says so in words, not as the
// standard library's names; any other exception gives its message.
std::string ExceptionText(const std::exception& e);

// Makes an exception that escapes everywhere (a thread, a noexcept call)
// end the program with one line on standard error, "PROGRAM: TEXT", and
// status 1 for a failed allocation, instead of an abort.
void EndWithTextOnUncaughtException(const char* program);

// 32-bit signed arithmetic that raises EIntOverflow when the exact result
// does not fit.
std::int32_t CheckedAdd(std::int32_t a, std::int32_t b);
std::int32_t CheckedSub(std::int32_t a, std::int32_t b);
std::int32_t CheckedMul(std::int32_t a, std::int32_t b);

}  // namespace vcl
