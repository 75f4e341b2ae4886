#pragma once
#include <string>
#include <string_view>

// Windows-1252 text, the byte encoding of every text inside a data file.
// The five bytes the code page leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) stand
// for U+0081 U+008D U+008F U+0090 U+009D, both ways.

// The Unicode character of one byte.
char32_t Cp1252ToChar(unsigned char byte);
std::string Cp1252ToUtf8(std::string_view bytes);
// false when some character has no Windows-1252 byte, or the UTF-8 is malformed;
// out then holds the bytes converted so far.
bool Utf8ToCp1252(std::string_view utf8, std::string& out);
bool IsCp1252Char(char32_t c);
// Upper case of one byte as the code page defines it (a-z, the accented small
// letters, s/z caron, oe ligature and y diaeresis); other bytes unchanged.
unsigned char Cp1252Upper(unsigned char byte);
unsigned char Cp1252Lower(unsigned char byte);
