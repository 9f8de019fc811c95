#include "core/digest/digests.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/digest/crc.h"
#include "core/digest/password.h"
#include "platform/os/bytes.h"
#include "platform/os/files.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

TEST(Digests, MatchTheirPublishedVectors) {
    EXPECT_EQ(Crc16String("123456789"), 0x4B37);
    EXPECT_EQ(Crc32String("123456789"), 0xCBF43926);
    EXPECT_EQ(Crc32Update(Crc32String("1234"), AsBytes("56789")), 0xCBF43926);

    EXPECT_EQ(MD5ToStr(MD5String("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5ToStr(MD5String("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")),
              "d174ab98d277d9f5a5611c2c9f419d9f");
    EXPECT_EQ(SHA1ToStr(SHA1String("abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(SHA1ToStr(SHA1String("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983E441C3BD26EBAAE4AA1F95129E5E54670F1");
}

// Eight bytes a step give what one bit a step gives, at every length and alignment and when continued anywhere.
TEST(Digests, Crc32OfAnyBytesIsThatOfTheBitwiseDefinition) {
    const auto bitwise = [](std::uint32_t crc, ByteView data) {
        crc = ~crc;
        for (const std::byte byte : data) {
            crc ^= std::to_integer<std::uint32_t>(byte);
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0u);
        }
        return ~crc;
    };
    std::mt19937 random{20261230};
    std::vector<std::byte> bytes(70'000);
    for (std::byte& byte : bytes) byte = static_cast<std::byte>(random());
    for (std::size_t length = 0; length < 40; ++length) {
        for (std::size_t offset = 0; offset < 8; ++offset) {
            const ByteView data{bytes.data() + offset, length};
            ASSERT_EQ(Crc32(data), bitwise(0, data)) << length << " at " << offset;
        }
    }
    for (int round = 0; round < 200; ++round) {
        const std::size_t offset = random() % 64, length = random() % (bytes.size() - 64);
        const ByteView data{bytes.data() + offset, length};
        const std::size_t split = length == 0 ? 0 : random() % length;
        const std::uint32_t whole = bitwise(0, data);
        ASSERT_EQ(Crc32(data), whole) << length << " at " << offset;
        ASSERT_EQ(Crc32Update(Crc32(data.first(split)), data.subspan(split)), whole) << split << " of " << length;
    }
}

TEST(Digests, CoverWholeFilesAndTakeAMissingOneAsEmpty) {
    const ScratchFolder scratch;
    const std::string content(1'000'000, 'a');
    ASSERT_TRUE(ReplaceFile(scratch / "file", content));
    EXPECT_EQ(SHA1ToStr(SHA1File(scratch / "file")), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F");
    EXPECT_EQ(MD5ToStr(MD5File(scratch / "file")), "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_EQ(Crc32File(scratch / "file"), Crc32String(content));

    EXPECT_EQ(MD5File(scratch / "missing"), MD5String(""));
    EXPECT_EQ(Crc32File(scratch / "missing"), 0u);
}

TEST(Passwords, NewOnesTakeTheSlowDerivationAndOldOnesStillCount) {
    EXPECT_EQ(PasswdToStr(PasswdInit(kPasswdSaltedMd5, "a", "bc")), "$1$bc$900150983cd24fb0d6963f7d28e17f72");
    EXPECT_TRUE(PasswdCheck("a", StrToPasswd("$1$bc$900150983cd24fb0d6963f7d28e17f72")));
    EXPECT_EQ(StrToPasswd("$1$123456789012345$hash").salt, "12345678901");
    // scrypt (RFC 7914) with N 16384, r 8 and p 1, of the salt cut to 11 characters; 24 bytes in base64.
    EXPECT_EQ(PasswdInit(kPasswdScrypt, "pleaseletmein", "SodiumChloride").hash, "m5gofIqbOyir4+8xmuprOFicagtewTqA");

    const std::string stored = NewPasswd("secret");
    EXPECT_THAT(stored, testing::MatchesRegex("\\$2\\$[0-9A-PR-Za-pr-z]{11}\\$[A-Za-z0-9+/]{32}"));
    EXPECT_NE(stored, NewPasswd("secret"));
    EXPECT_TRUE(PasswdCheck("secret", StrToPasswd(stored)));
    EXPECT_FALSE(PasswdCheck("Secret", StrToPasswd(stored)));
    EXPECT_FALSE(PasswdCheck(stored, StrToPasswd(stored)));
    EXPECT_FALSE(PasswdCheck("", StrToPasswd("$2$salt$")));
}

TEST(Passwords, AProofNamesOnePasswordAgainstOneStoredText) {
    const std::string proof = PasswdProof("secret", "$2$salt$hash");
    EXPECT_EQ(proof.size(), 32u);
    EXPECT_EQ(PasswdProof("secret", "$2$salt$hash"), proof);
    for (const auto& [password, stored] : {std::pair{"Secret", "$2$salt$hash"}, std::pair{"secret", "$2$salt$hasH"},
                                           std::pair{"hashsecret", "$2$salt$"}, std::pair{"", "$2$salt$hashsecret"}}) {
        EXPECT_NE(PasswdProof(password, stored), proof) << password << " " << stored;
    }
    EXPECT_EQ(proof.find("secret"), std::string::npos);
}

TEST(Passwords, AnyOtherStoredTextIsAClearPassword) {
    for (const std::string stored : {"", "plain", "$1$salt", "a$b$c"}) {
        EXPECT_TRUE(PasswdCheck(stored, StrToPasswd(stored))) << stored;
        EXPECT_FALSE(PasswdCheck(stored + "x", StrToPasswd(stored))) << stored;
    }
}

}  // namespace
}  // namespace velmora
