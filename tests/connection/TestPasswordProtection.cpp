/*
 * Tests the password cipher: GetPasswordKey turns a passphrase into an upper-case hex key, and
 * EncryptPassword and DecryptPassword convert between a password and upper-case hex made of
 * 16-digit blocks. Encryption refuses characters above U+00FF and a trailing NUL. Decryption
 * refuses non-hex text but tolerates lower case and leftover digits. The passphrase is read from
 * the config file through TAppSettings. The fixture resets the current settings after each test,
 * so a passphrase loaded by one test cannot change what the others encrypt.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "connection/UPasswordProtection.h"
#include "platform/UAppSettings.h"
#include "platform/UException.h"

namespace {

// Returns the exception text, or "no error" when the call returns normally, so a refusal can be
// compared as a string.
QString MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& error) {
    return error.Message();
  }
  return "no error";
}

class PasswordProtectionTest : public ::testing::Test {
 protected:
  // Replaces the current settings with a default TAppSettings. Without this, the passphrase loaded
  // in the config-file test would stay in effect for later tests.
  void TearDown() override { TAppSettings::Current() = TAppSettings(); }
};

}  // namespace

TEST_F(PasswordProtectionTest, TheKeyIsTheMd5OfTheFirstBytesOfThePassphrase) {
  // MD5 of the five bytes 'V' 0 'h' 0 '#' (md5sum gives 8e4fb055...).
  EXPECT_EQ(GetPasswordKey("Vh#42"), "8E3B9AD437BDCC895CA06EB2605CCB25");
  // Even an empty passphrase yields a full 32-digit key rather than an error.
  EXPECT_EQ(GetPasswordKey(""), "D495655882F9D46F63A4F23FEACB0C09");
}

TEST_F(PasswordProtectionTest, StoredFormsAreDesBlocksInUpperCaseHex) {
  // Cross-checked with: printf password | openssl enc -des-ecb -provider legacy -K 3845344642303535 -nopad
  EXPECT_EQ(EncryptPassword("password"), "D6F091ACF5EC0346");
  const struct {
    int Length;
    int Digits;
  } lengths[] = {{1, 16}, {7, 16}, {8, 16}, {9, 32}, {16, 32}, {17, 48}};
  for (const auto& c : lengths) {
    const QString stored = EncryptPassword(QString(c.Length, u'x'));
    EXPECT_EQ(stored.size(), c.Digits) << c.Length;
    EXPECT_EQ(stored, stored.toUpper());
  }
}

TEST_F(PasswordProtectionTest, EveryCharacterUpToU00FFSurvivesTheRoundTrip) {
  QString all;
  // The loop starts at 1 because a trailing NUL is refused. ASSERT_EQ stops at the first character
  // that fails and prints its code.
  for (char16_t code = 1; code <= 0xFF; ++code) {
    const QString one(QChar{code});
    ASSERT_EQ(DecryptPassword(EncryptPassword(one)), one) << int(code);
    all += QChar(code);
  }
  EXPECT_EQ(DecryptPassword(EncryptPassword(all)), all);
}

TEST_F(PasswordProtectionTest, DecryptionIsLenientWithCaseAndLeftoverDigits) {
  const QString stored = EncryptPassword("secret123");
  EXPECT_EQ(DecryptPassword(stored.toLower()), "secret123");
  // Digits that do not make up a whole 16-digit block are ignored. Decoding only the first block
  // yields the first eight characters.
  EXPECT_EQ(DecryptPassword(stored + "A"), "secret123");           // a lone digit at the end
  EXPECT_EQ(DecryptPassword(stored + "0A0B"), "secret123");        // bytes after the last whole block
  EXPECT_EQ(DecryptPassword(stored.left(16)), "secret12");          // one whole block
  EXPECT_EQ(DecryptPassword(""), "");
}

TEST_F(PasswordProtectionTest, UnstorablePasswordsAndBadStoredFormsAreRefused) {
  // The second password is built from UTF-8 bytes that decode to one character above U+00FF, which
  // a one-byte-per-character block cannot hold.
  EXPECT_EQ(MessageOf([] { EncryptPassword(QString("abc") + QChar(u'\0')); }), "Error: the last char is NULL char.");
  EXPECT_EQ(MessageOf([] { EncryptPassword(QString::fromUtf8("p\xD0\xB0ss")); }),
            "Error: the password has a character above U+00FF.");
  // 'G' is not a hex digit. A plain password is refused the same way, which is the error a session
  // file with PasswordEncrypted=1 and plain text produces.
  EXPECT_EQ(MessageOf([] { DecryptPassword("D62UE1315C87I8ES"); }), "Error: not a Hex String");
  EXPECT_EQ(MessageOf([] { DecryptPassword("password"); }), "Error: not a Hex String");
}

TEST_F(PasswordProtectionTest, ThePassphraseComesFromConfigIni) {
  const QString builtIn = EncryptPassword("password");
  // After Load, the new passphrase changes the result, and decryption uses the same passphrase.
  WriteBytes(TAppSettings::ConfigFileName(), "[Security]\r\nPassphrase=Other\r\n");
  TAppSettings::Load();
  EXPECT_EQ(TAppSettings::Current().PasswordPassphrase, "Other");
  const QString other = EncryptPassword("password");
  EXPECT_NE(other, builtIn);
  EXPECT_EQ(DecryptPassword(other), "password");

  // An empty Passphrase falls back to the built-in one, so the output matches what was produced
  // before the file was written.
  WriteBytes(TAppSettings::ConfigFileName(), "[Security]\r\nPassphrase=\r\n");
  TAppSettings::Load();
  EXPECT_EQ(TAppSettings::Current().PasswordPassphrase, "Vh#42");
  EXPECT_EQ(EncryptPassword("password"), builtIn);
}
