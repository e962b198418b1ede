/*
 * Joins the system's text and the file name, leaving out an empty name.
 */
#include "base/errors.h"

#include <cstring>

EInOutError EInOutError::FromErrno(int err, const std::string& fileName) {
    std::string text = std::strerror(err);
    if (!fileName.empty()) text += ": " + fileName;
    return EInOutError(err, text);
}
