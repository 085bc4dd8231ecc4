#pragma once
#include <stdexcept>

namespace report {

// Every failure of the report layer: a missing or unreadable template, a template that is
// not well-formed, an export that cannot be written. The message names the file.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace report
