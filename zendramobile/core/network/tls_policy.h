#pragma once

// The one TLS policy of every connection the terminal opens (REST, images,
// downloads, the trading WebSocket): TLS 1.2 or later; key exchange by ECDHE
// and AEAD ciphers only (every TLS 1.3 suite is both); OpenSSL's security
// level 2 or higher (no weak keys, no MD5 or SHA-1 signatures); no
// renegotiation; the host matched against the certificate's alternative
// names only, never its common name. The names below are OpenSSL's.
namespace TlsPolicy {

// The TLS 1.2 suites: ECDHE with AES-GCM or ChaCha20-Poly1305.
inline constexpr char kTls12Ciphers[] = "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL:!PSK";
// The TLS 1.3 suites, strongest first.
inline constexpr char kTls13Ciphers[] =
    "TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256:TLS_AES_128_GCM_SHA256";
// The key exchange groups.
inline constexpr char kGroups[] = "X25519:P-256:P-384";
// Keys of 112 bits of strength and more, no MD5 or SHA-1 signatures.
inline constexpr int kMinSecurityLevel = 2;

} // namespace TlsPolicy
