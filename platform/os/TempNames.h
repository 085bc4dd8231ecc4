#pragma once
#include <string>

namespace os {

// 32 upper-case hexadecimal digits of a fresh random (version 4) GUID, in byte order.
std::string NewGuidHex();

// Creates a new empty file in Folder named Prefix + a unique part + Extension (e.g.
// ".bmp") and returns its full path; the name was free when it was taken, so two callers
// never get the same file. Throws std::system_error when the folder cannot hold it.
std::string CreateUniqueTempFile(const std::string& folder, const std::string& prefix, const std::string& extension);

}  // namespace os
