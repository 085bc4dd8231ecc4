#include "platform/web/HttpCompress.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <cstdlib>

#include "platform/web/HttpMessage.h"

namespace web::http {

bool Compressible(const std::string& contentType) {
    auto starts = [&](const char* p) { return contentType.rfind(p, 0) == 0; };
    return (starts("text/") && !starts("text/event-stream")) || starts("image/svg+xml") ||
           starts("application/javascript") || starts("application/json") || starts("application/xml") ||
           starts("application/xhtml+xml");
}

std::string ChooseEncoding(const std::string& accept) {
    // Names are matched as whole list items, with a weight of zero meaning "not this one".
    auto accepts = [&](std::string_view name) {
        for (std::string_view item : ListItems(accept)) {
            size_t semi = item.find(';');
            std::string_view token = item.substr(0, semi);
            while (!token.empty() && (token.back() == ' ' || token.back() == '\t')) token.remove_suffix(1);
            if (token != name) continue;
            if (semi != std::string_view::npos) {
                std::string params(item.substr(semi + 1));
                size_t q = params.find("q=");
                if (q != std::string::npos && std::strtod(params.c_str() + q + 2, nullptr) <= 0) return false;
            }
            return true;
        }
        return false;
    };
    if (accepts("br")) return "br";
    if (accepts("gzip")) return "gzip";
    return "";
}

bool Compress(const std::string& encoding, const std::string& data, std::string& out) {
    if (encoding == "br") {
        size_t size = BrotliEncoderMaxCompressedSize(data.size());
        if (size == 0) return false;
        out.resize(size);
        // Quality 5: most of the gain at a small fraction of the time of the highest quality.
        // A window no larger than the text: the encoder's tables grow with it, and most
        // replies are a few hundred bytes.
        int window = BROTLI_MIN_WINDOW_BITS;
        while (window < BROTLI_DEFAULT_WINDOW && (size_t(1) << window) < data.size()) ++window;
        if (!BrotliEncoderCompress(5, window, BROTLI_MODE_TEXT, data.size(),
                                   reinterpret_cast<const uint8_t*>(data.data()), &size,
                                   reinterpret_cast<uint8_t*>(out.data())))
            return false;
        out.resize(size);
        return true;
    }
    if (encoding == "gzip") {
        z_stream z{};
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
        out.resize(deflateBound(&z, data.size()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        int rc = deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return rc == Z_STREAM_END;
    }
    return false;
}

}  // namespace web::http
