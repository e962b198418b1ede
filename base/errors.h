#pragma once
// The exceptions that end a handler's action and reach the error box.

#include <stdexcept>
#include <string>

// An input/output error, carrying the operating system's text.
class EInOutError : public std::runtime_error {
  public:
    EInOutError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
    // "<system text>: <file>" for an errno value.
    static EInOutError FromErrno(int err, const std::string& fileName);
    int Code;
};

// A text that cannot be read as a number where a number is required.
class EConvertError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An arithmetic error (division by zero, invalid operation).
class EMathError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
