/*
 * Computes the SHA-256 of the bytes through the Windows CNG provider and returns the digest as
 * text through hexDigest, or an empty string when any call fails.
 */
#include "export/CommissioningReport.h"

#include <array>
#include <windows.h>
#include <bcrypt.h>

namespace korvan {

// Windows hashes with its own cryptography API (CNG), so the Windows build needs no nettle.
std::string sha256Hex(std::string_view bytes) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0)
        return {};
    std::array<std::uint8_t, 32> digest{};
    BCRYPT_HASH_HANDLE hash = nullptr;
    // Each CNG call runs only if every call before it succeeded (a negative status means failure),
    // and the hash and provider handles are released on every path once the provider is open.
    bool done = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
    done = done && BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                  static_cast<ULONG>(bytes.size()), 0) >= 0;
    done = done && BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) >= 0;
    if (hash != nullptr)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return done ? hexDigest(digest.data(), digest.size()) : std::string();
}

} // namespace korvan
