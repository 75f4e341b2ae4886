#pragma once
#include "cli/CommandLine.h"

#include <optional>
#include <string>

namespace tbcli {

// The six text forms of the window's format choice, in its order (the
// enumerators are the format indexes).
enum class GuidForm { None, Plain, Registry, StaticConst, DefineGuid, OleCreate };

// "none", "plain", "registry", "static-const", "define-guid", "ole-create".
std::optional<GuidForm> GuidFormFromName(const std::string& name);
const char* GuidFormNames(); // for messages: "none|plain|..."

// The form named by --form, plain when none is given; a usage error for an
// unknown name.
GuidForm FormOption(const ParsedArgs& parsed);

// The window's rendering of its current GUID `plain` (a text that went through
// GuidToPlain) in `form`. The source-code forms are two lines joined by CR LF.
std::string RenderGuid(GuidForm form, const std::string& plain);

} // namespace tbcli
