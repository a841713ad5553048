/*
 * Hashes the bytes in one pass of nettle's SHA-256 (init, update, digest) and returns the 32-byte
 * digest as text through hexDigest.
 */
#include "export/CommissioningReport.h"

#include <array>
#include <nettle/sha2.h>

namespace korvan {

std::string sha256Hex(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return hexDigest(digest.data(), digest.size());
}

} // namespace korvan
