#pragma once
// Stored passwords (database and SSH passwords in session files and in the remembered-connection
// list) are never written in plain text: they are enciphered with DES in electronic-codebook mode
// under a key derived by MD5 from a passphrase, and written as upper-case hexadecimal text, 16
// digits per block of eight characters. The passphrase is the config.ini setting [Security]
// Passphrase (TAppSettings); values stored under another passphrase do not decipher.
//
// This keeps passwords from being read at a glance; it is no protection against anyone who has
// the program and its configuration.

#include <QString>

// The stored form of a non-empty password: one byte per character (the character's code), padded
// with NUL characters to a multiple of eight. Throws Exception "Error: the last char is NULL
// char." for a password ending in U+0000, and Exception "Error: the password has a character
// above U+00FF." for one that the one-byte form would change.
QString EncryptPassword(const QString& text);
// The password of a stored form; hexadecimal digits in either case, a single digit left at the
// end and bytes after the last whole block ignored, NUL characters at the end removed. Throws
// Exception "Error: not a Hex String" for any other character.
QString DecryptPassword(const QString& hexText);
// 32 upper-case hexadecimal digits: the MD5 digest of the first n bytes of the passphrase's
// UTF-16 little-endian form, n being its number of characters.
QString GetPasswordKey(const QString& passphrase);
