#pragma once

#include <string>

namespace pos::server {

// argon2id through libsodium; the text holds its own parameters and salt.
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& hash, const std::string& password);

// 32 random bytes, as 64 hex digits.
std::string newToken();
// What is stored for a token: its BLAKE2b-256 digest (binary). A stolen database
// therefore holds no usable token.
std::string tokenHash(const std::string& token);

// The seconds a one-time staff login code stays valid.
inline constexpr int kLoginCodeSeconds = 5 * 60;

}  // namespace pos::server
