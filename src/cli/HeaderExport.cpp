#include "cli/HeaderExport.h"

#include "cli/GuidForms.h"
#include "guid/Guidformat.h"

#include <set>

namespace tbcli {

std::string GuidNameForId(const std::string& id)
{
    std::string name = "GUID_";
    for (unsigned char c : id)
        name += (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? char(c) : '_';
    return name;
}

namespace {

// A description on one comment line: no line breaks, and no "*/" or "\" at
// the end that could end or continue the comment.
std::string CommentText(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
        out += c < 0x20 ? ' ' : char(c);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\\'))
        out.pop_back();
    return out;
}

} // namespace

std::string EntriesToHeader(const StoredEntries& entries)
{
    std::string out =
        "/* Stored GUIDs, written by tallybox-cli export --header. */\n"
        "#pragma once\n"
        "\n"
        "/* DEFINE_GUID comes from <guiddef.h> (Windows) or an equivalent macro. */\n";
    std::set<std::string> names;
    for (const StoredEntry& e : entries) {
        // IDs that differ only in characters a C name cannot hold ("a-b",
        // "a_b") would define one name twice: the later ones get a number.
        std::string name = GuidNameForId(e.id);
        for (int n = 2; !names.insert(name).second; ++n)
            name = GuidNameForId(e.id) + "_" + std::to_string(n);
        // The window's DEFINE_GUID form: a comment line, CR LF, the declaration.
        std::string declaration = RenderGuid(GuidForm::DefineGuid, GuidToPlain(e.guid));
        declaration = declaration.substr(declaration.find('\n') + 1);
        const std::string placeholder = "<name>";
        if (const auto at = declaration.find(placeholder); at != std::string::npos)
            declaration.replace(at, placeholder.size(), name);
        out += "\n// " + CommentText(e.id + (e.description.empty() ? "" : ": " + e.description)) + "\n";
        out += "// " + GuidToPlain(e.guid) + "\n";
        out += declaration + "\n";
    }
    return out;
}

} // namespace tbcli
