#pragma once

#include <string>

// DES in ECB mode as the user centre uses it for credentials and token fields. The key is the first
// 8 bytes of `key`, zero-filled when shorter, taken without parity check. Padding is PKCS#5.

// Always succeeds: the result is the smallest multiple of 8 bytes longer than `data`.
std::string DES_Encrypt(const std::string& data, const std::string& key);

// Decrypts and strips the padding after checking it. Answers the empty text when `data` is empty,
// not a whole number of blocks, or its padding is not valid PKCS#5 (a wrong key, a cut or altered text).
std::string DES_Decrypt(const std::string& data, const std::string& key);

// The same, telling a valid empty plaintext apart from a refused input.
bool DES_DecryptChecked(const std::string& data, const std::string& key, std::string& plain);
