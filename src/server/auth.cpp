/*
 * Makes and checks login secrets. Passwords get a slow salted hash; tokens get a fast unsalted
 * one, so the same token gives the same digest each time. Each public function calls ensureSodium
 * before any other libsodium call.
 */
#include "server/auth.h"

#include <sodium.h>

#include <stdexcept>

namespace pos::server {

namespace {
void ensureSodium() {
    // The static runs once even when threads arrive together; sodium_init returns 1 if already set
    // up, so just a negative value is an error.
    static const int ok = sodium_init();
    if (ok < 0) throw std::runtime_error("libsodium cannot start");
}
}  // namespace

std::string hashPassword(const std::string& password) {
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool verifyPassword(const std::string& hash, const std::string& password) {
    ensureSodium();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string newToken() {
    ensureSodium();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // Two digits a byte and the closing zero: 32 * 2 + 1 = 65.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::string tokenHash(const std::string& token) {
    ensureSodium();
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

}  // namespace pos::server
