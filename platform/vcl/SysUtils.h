// Text formatting, file checks, and the class library's resource strings.
#pragma once

#include <string>

namespace vcl {

// printf-style formatting into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string IntToStr(long long value);
bool FileExists(const std::string& fileName);

// Names compared and folded as the class library does everywhere (names of
// components, classes, properties, keywords of form files): ASCII letters
// without regard to case, every other byte as it is.
bool SameText(const std::string& a, const std::string& b);
std::string LowerCase(std::string s);

// Resource strings.
extern const char* const SNotOpenErr;
extern const char* const SMCIUnknownError;

}  // namespace vcl
