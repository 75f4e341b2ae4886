#pragma once
#include "cli/CommandLine.h"
#include "cli/StoredEntry.h"
#include "guid/GuidLayouts.h"

#include <optional>
#include <string>

namespace tbcli {

// The six text forms of the window's format choice, in its order (the
// enumerators are the format indexes).
enum class GuidForm { None, Plain, Registry, StaticConst, DefineGuid, OleCreate };

// "none", "plain", "registry", "static-const", "define-guid", "ole-create".
std::optional<GuidForm> GuidFormFromName(const std::string& name);
const char* GuidFormNames(); // for messages: "none|plain|..."
std::string GuidLayoutNames(); // "urn|windows-hex|..."

// What --form names: one of the six forms, or one of the other layouts of
// GuidLayouts.h (urn, windows-hex, ...), which only the tool writes.
struct OutputForm {
    GuidForm form = GuidForm::Plain;
    std::optional<GuidLayout> layout;
};

// The form or layout named by --form, plain when none is given; a usage
// error for an unknown name.
OutputForm FormOption(const ParsedArgs& parsed);

// The window's rendering of its current GUID `plain` (a text that went through
// GuidToPlain) in `form`, as a shell tool writes it: the two lines of a
// source-code form are joined by a line feed.
std::string RenderGuid(GuidForm form, const std::string& plain);
// The same for a form or layout, all hex digits lower case with `lower`;
// CommandFailure when a layout is asked of a text that holds no GUID (a
// store file may hold anything).
std::string RenderGuid(const OutputForm& form, const std::string& plain, bool lower);
// Why a GUID has no `layout` (the only such layout: bluetooth off its base).
std::string NoLayoutWhy(GuidLayout layout);
// Appends that rendering of the GUID whose 32 hex digits are `digits`;
// nothing when the GUID has no such layout.
void AppendRendering(std::string& out, const OutputForm& form, const std::string& digits, bool lower);
// Text for the clipboard: line breaks as CR LF, as the window copies them.
std::string ForClipboard(const std::string& text);

// --lower: GUIDs in lower case (RFC 9562 recommends it for output); without
// it they keep the case in which they were made or stored.
std::string InCase(std::string guid, bool lower);
void LowerGuids(StoredEntries& entries);

// A GUID given as `what` (an operand, an option value) in any form
// ReadGuidText reads, as its plain text; CommandFailure saying why otherwise.
std::string GuidOperand(const std::string& text, const std::string& what);

} // namespace tbcli
