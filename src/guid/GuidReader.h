#pragma once
// Reading a GUID back from text: the forms the paste rule accepts and every
// form Tallybox writes, so that anything it printed can be fed to it again.
// The window's Paste keeps its own, narrower rule (AcceptGuidText).
// It reads over the layouts' table (GuidLayouts.h) and the declarations'
// reader (GuidDeclarations.h); neither of them reads through this one.
#include "guid/GuidDeclarations.h"
#include "guid/GuidReading.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Accepts, after dropping characters with codes up to 32 from both ends:
// - what AcceptGuidText accepts (32, 36 or 38 characters holding 32 hex
//   digits: bare, dashed, braced, or the dashed form in parentheses);
// - "urn:uuid:" followed by the dashed form;
// - the three source-code forms, with or without their comment line, with
//   any names in place of the <name>, <class> and <external_name> placeholders
//   and blanks and line breaks anywhere between the parts. When the comment
//   line is there it must name the declaration's GUID, and the digits are
//   read from it (its letter case is the GUID's); else from the values;
// - the layouts of GuidLayouts.h that their shape names (LayoutsOfShape).
// A text that two layouts read as different GUIDs (32 decimal digits are hex
// digits and a decimal) is refused, naming both: only --from can say which.
GuidReading ReadGuidText(std::string_view text);

// Splits a stream into GUID texts: one per line, blank lines skipped, CR LF
// taken as a line end; a comment line and the declaration below it, and a
// declaration broken over lines up to its closing ";", make one text.
std::vector<std::string> SplitGuidTexts(std::string_view stream);
// The same, handing each text to `take` as it is found.
void ForEachGuidText(std::string_view stream, const std::function<void(std::string_view)>& take);
