#pragma once
#include <cstddef>
#include <string>

// The order of text keys: Windows-1252 text compared as a case-insensitive
// word sort (lstrcmpiA under an English locale), so that an index written on
// Windows is searched correctly here. Results are negative, zero or positive.
// Null is treated as the empty text.
int CompareTextKeys(const char* a, const char* b);

// The same word sort with letter case distinguishing otherwise equal texts,
// lower case first (lstrcmpA); the order of the stored-GUID list.
int CompareTextCase(const char* a, const char* b);

// Appends the bytes that stand for text (at most maxLength characters) in the
// key order: two texts compare under CompareTextKeys as these bytes compare
// (unsigned, shorter first), and are the same key exactly when the bytes are
// equal, so they serve as a hash key too.
void AppendTextSortKey(std::string& out, const char* text, size_t maxLength);
