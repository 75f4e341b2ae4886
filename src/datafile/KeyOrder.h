#pragma once

// The order of text keys: Windows-1252 text compared as a case-insensitive
// word sort (lstrcmpiA under an English locale), so that an index written on
// Windows is searched correctly here. Results are negative, zero or positive.
// Null is treated as the empty text.
int CompareTextKeys(const char* a, const char* b);

// The same word sort with letter case distinguishing otherwise equal texts,
// lower case first (lstrcmpA); the order of the stored-GUID list.
int CompareTextCase(const char* a, const char* b);
