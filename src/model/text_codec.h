#pragma once
// The one codec between in-memory UTF-8 and the stored form of texts in our files:
// code page 932 where it can represent the text, UTF-8 bytes otherwise.
#include <string>

// The stored bytes of a UTF-8 text.
std::string EncodeStoredText(const std::string& utf8);

// UTF-8 of stored bytes: valid UTF-8 is taken as it is, anything else decodes as code page 932
// (bytes that are neither become U+FFFD).
std::string DecodeStoredText(const std::string& stored);
