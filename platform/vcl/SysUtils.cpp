// Text formatting, file checks, overflow-checked arithmetic, colours and
// the resource strings of the class library.
#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <filesystem>
#include <vector>

#include "platform/vcl/Exception.h"
#include "platform/vcl/Object.h"
#include "platform/vcl/Types.h"
#include "platform/win/Gdi.h"

namespace vcl {

// Holds small helpers that the library shares: text comparison and formatting, a file check,
// messages for exceptions, 32-bit arithmetic that throws instead of wrapping, and the conversion
// of colours. They are independent of each other, except that the handler for uncaught exceptions
// takes its memory messages from ExceptionText.
const char* const SNotOpenErr = "No media device is open";
const char* const SMCIUnknownError = "The media device reported an error that has no description";

bool SameText(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter too: std::tolower is undefined for a negative char, which UTF-8 bytes can
    // be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string LowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, and uses up the copy so that args is still fresh for the
    // second. For "%d" and 42 it returns 2, and the buffer gets 3 for the closing zero. An error
    // gives a negative n and so an empty string.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        out.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

std::string IntToStr(long long value) { return std::to_string(value); }

bool FileExists(const std::string& fileName) {
    if (fileName.empty()) return false;
    std::error_code ec;
    // With ec a failed lookup gives false instead of an exception. A directory gives false as
    // well.
    return std::filesystem::is_regular_file(std::filesystem::u8path(fileName), ec);
}

std::string ExceptionText(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "There is not enough memory for this. Close other programs, or make what is asked for smaller.";
    if (dynamic_cast<const std::length_error*>(&e))
        return "This is larger than the program can hold in memory. Make what is asked for smaller.";
    return e.what();
}

namespace {
const char* uncaughtProgram = "program";
}  // namespace

void EndWithTextOnUncaughtException(const char* program) {
    // Keeps the pointer, not the text, so the text must last as long as the program; a literal
    // does. The handler captures nothing, as std::set_terminate takes a plain function pointer.
    uncaughtProgram = program;
    std::set_terminate([] {
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::bad_alloc& e) {
                std::fprintf(stderr, "%s: %s\n", uncaughtProgram, ExceptionText(e).c_str());
                std::fflush(stderr);
                // Ends with status 1 and without the abort below. _Exit need not flush open
                // streams, hence the fflush before it.
                std::_Exit(1);
            } catch (const std::length_error& e) {
                std::fprintf(stderr, "%s: %s\n", uncaughtProgram, ExceptionText(e).c_str());
                std::fflush(stderr);
                std::_Exit(1);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: ended by an unexpected error: %s\n", uncaughtProgram, e.what());
            } catch (...) {
                std::fprintf(stderr, "%s: ended by an unexpected error\n", uncaughtProgram);
            }
        }
        std::fflush(stderr);
        std::abort();
    });
}

std::int32_t CheckedAdd(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    // The builtin returns true when the exact sum does not fit: 2147483647 + 1 throws.
    if (__builtin_add_overflow(a, b, &r)) throw EIntOverflow();
    return r;
}

std::int32_t CheckedSub(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) throw EIntOverflow();
    return r;
}

std::int32_t CheckedMul(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) throw EIntOverflow();
    return r;
}

win::COLORREF ColorToRGB(TColor color) {
    const auto bits = static_cast<std::uint32_t>(color);
    // The low byte is the system colour's index: 0x8000000F asks for number 15.
    if (bits & 0x80000000u) return win::GetSysColor(static_cast<int>(bits & 0xFF));
    return bits & 0x00FFFFFFu;
}

void TPersistent::Assign(const TPersistent& source) {
    throw Exception("Cannot assign a " + source.ClassName() + " to a " + ClassName());
}

}  // namespace vcl
