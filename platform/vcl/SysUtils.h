// Text formatting, file checks, and the class library's resource strings.
#pragma once

#include <string>

namespace vcl {

// printf-style formatting into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string IntToStr(long long value);
bool FileExists(const std::string& fileName);

// Resource strings.
extern const char* const SNotOpenErr;
extern const char* const SMCIUnknownError;

}  // namespace vcl
