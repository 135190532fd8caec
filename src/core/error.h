#pragma once

#include <stdexcept>
#include <string>

namespace pos {

// The one error type of the system. Its text is what callers log or show, so it is
// always a complete sentence such as "Failed to load orders 500".
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace pos
