#pragma once
// Reading the source-code declarations the window writes (static const GUID,
// DEFINE_GUID, IMPLEMENT_OLECREATE) and their braced values alone, as .NET's
// "X" format writes them. Below both the layouts (dotnet-x is those values)
// and the reader of any form, which uses both.
#include "guid/GuidReading.h"

#include <string_view>

enum class GuidDeclaration { None, StaticConst, DefineGuid, OleCreate };

// The declaration that `text` starts with, told by its head word alone (the
// rest is checked when it is read): what joins a declaration's lines.
GuidDeclaration GuidDeclarationAt(std::string_view text);

// One trimmed declaration, without its comment line, blanks and line breaks
// allowed between its parts and any names in place of the placeholders; the
// digits are read from its eleven values.
GuidReading ReadGuidDeclaration(std::string_view text);

// The braced values of a static const GUID initializer alone, as .NET's
// Guid.ToString("X") writes them: {0x...,0x...,0x...,{0x..,...}}, blanks and
// line breaks allowed between the parts, values with or without leading zeros.
GuidReading ReadGuidValues(std::string_view text);
