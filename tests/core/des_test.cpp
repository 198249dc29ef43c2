// DES on one block against published vectors, and the VNC password file built on it; the
// expected blocks were computed with OpenSSL's DES.
#include "core/connectors/vnc_password.h"
#include "core/crypto/des.h"

#include <gtest/gtest.h>

namespace {

std::string hex(const std::string& bytes) {
    static const char* const DIGITS = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0xF];
    }
    return text;
}

std::string hex(const des::Block& block) {
    return hex(std::string(block.begin(), block.end()));
}

TEST(DesTest, EncryptsKnownVectors) {
    struct Case {
        des::Block key;
        des::Block plain;
        const char* cipher;
    };
    const Case cases[] = {
        {{0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1},
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
         "85e813540f0ab405"},
        {{0x0E, 0x32, 0x92, 0x32, 0xEA, 0x6D, 0x0D, 0x73},
         {0x87, 0x87, 0x87, 0x87, 0x87, 0x87, 0x87, 0x87},
         "0000000000000000"},
        // The parity bits do not count: 01.. is the all-zero key.
        {{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}, {}, "8ca64de9c1b123a7"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {}, "8ca64de9c1b123a7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(des::encrypt(c.key, c.plain)), c.cipher) << hex(c.key);
    }
}

TEST(DesTest, VncPasswordFileTakesEightBytesPaddedWithZeros) {
    struct Case {
        std::string password;
        const char* file;
    };
    const Case cases[] = {
        {"geheim", "5883d722ba291d2a"},
        {"12345678", "f0e43164f6c2e373"},
        {"123456789 and more", "f0e43164f6c2e373"},
        // UTF-8 bytes, cut after the eighth byte.
        {"pässwort", "c3bca04a6a0f33a0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(connectors::vnc_password_file(c.password)), c.file) << c.password;
    }
}

} // namespace
