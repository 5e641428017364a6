#pragma once
// The one codec between in-memory UTF-8 and the stored form of texts in our files:
// code page 932 where it can represent the text, UTF-8 bytes otherwise.
// Safe to call from several threads at once.
#include <string>

// The stored bytes of a UTF-8 text. Code page 932 is used only when it holds the whole text
// and its bytes decode back to exactly the same text; otherwise the input comes back unchanged
// (UTF-8, or whatever bytes it was given). So DecodeStoredText(EncodeStoredText(s)) == s for
// every valid UTF-8 s.
std::string EncodeStoredText(const std::string& utf8);

// UTF-8 of stored bytes: valid UTF-8 is taken as it is, anything else decodes as code page 932
// (bytes that are neither become U+FFFD).
std::string DecodeStoredText(const std::string& stored);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF). The empty text and plain ASCII are valid.
bool IsValidUtf8(const std::string& bytes);
