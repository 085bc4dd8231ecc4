#pragma once
// Compression of text replies for browsers that accept it (brotli preferred, then gzip).
#include <string>

namespace web::http {

// Text, scripts, JSON and XML are worth compressing; pictures and PDFs are not.
bool Compressible(const std::string& contentType);
// The encoding to use for an Accept-Encoding header: "br", "gzip" or "".
std::string ChooseEncoding(const std::string& acceptEncoding);
// Compresses `data` with that encoding; false when it failed (send it plain).
bool Compress(const std::string& encoding, const std::string& data, std::string& out);

}  // namespace web::http
