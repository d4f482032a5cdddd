/*
 * Compresses a whole buffer into the gzip format with a single deflate call, at the best
 * compression level, and throws if zlib fails.
 */
#include "support/Gzip.h"

#include <zlib.h>

#include <stdexcept>

namespace sw::testing {

std::string gzip(std::string_view bytes) {
    z_stream stream{};
    // 15 window bits plus 16 selects the gzip wrapper instead of zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // Sizing the output with deflateBound lets one Z_FINISH call finish the stream; the string is
    // then cut down to total_out.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    out.resize(stream.total_out);
    return out;
}

}  // namespace sw::testing
