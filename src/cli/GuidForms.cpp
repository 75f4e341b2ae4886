/*
 * Turns the --form option into an output form, renders GUID text in one of the six window forms or
 * in a layout, and reads GUID operands into plain text. Rendering a form passes the enumerator's
 * value to GuidToFormat as the format index and then turns its first CR LF into a bare line feed
 * for shell output. ForClipboard puts a CR back before each line feed. Lower-casing changes only
 * the hex letters.
 */
#include "cli/GuidForms.h"

#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "guid/GuidReader.h"
#include "guid/Guidformat.h"

namespace tbcli {

OutputForm FormOption(const ParsedArgs& parsed)
{
    const auto name = parsed.Value("form");
    if (!name)
        return {};
    // Forms are tried before layouts, so a name found in both lists means the form and leaves the
    // layout empty.
    if (const auto form = GuidFormFromName(*name))
        return {*form, std::nullopt};
    if (const auto layout = GuidLayoutFromName(*name))
        return {GuidForm::Plain, *layout};
    throw UsageError{"unknown form " + Quoted(*name) + " (forms: " + GuidFormNames() + "; layouts: " +
                     GuidLayoutNames() + ")"};
}

std::string GuidLayoutNames()
{
    std::string names;
    for (const GuidLayoutInfo& info : GuidLayouts())
        names += (names.empty() ? "" : "|") + std::string(info.name);
    return names;
}

std::optional<GuidForm> GuidFormFromName(const std::string& name)
{
    static const struct { const char* name; GuidForm form; } forms[] = {
        {"none", GuidForm::None},           {"plain", GuidForm::Plain},
        {"registry", GuidForm::Registry},   {"static-const", GuidForm::StaticConst},
        {"define-guid", GuidForm::DefineGuid}, {"ole-create", GuidForm::OleCreate},
    };
    for (const auto& f : forms)
        if (name == f.name)
            return f.form;
    return std::nullopt;
}

const char* GuidFormNames()
{
    // This text is not derived from the table in GuidFormFromName, so the two must be changed
    // together.
    return "none|plain|registry|static-const|define-guid|ole-create";
}

std::string RenderGuid(GuidForm form, const std::string& plain)
{
    std::string text = GuidToFormat(static_cast<int>(form), plain);
    // Only the first CR LF pair is touched. Erasing the one character at its position drops the CR
    // and keeps the LF.
    if (const auto cr = text.find("\r\n"); cr != std::string::npos)
        text.erase(cr, 1);
    return text;
}

std::string RenderGuid(const OutputForm& form, const std::string& plain, bool lower)
{
    // Without a layout, the text is cased and rendered as it stands, whether or not it holds a
    // GUID.
    if (!form.layout)
        return RenderGuid(form.form, InCase(plain, lower));
    // The six forms render any text, as the window does; a layout needs a GUID.
    const std::string digits = GuidToHex(plain);
    // Any length other than 32 hex digits means the text held no GUID.
    if (digits.size() != 32)
        throw CommandFailure{Quoted(plain) + " is no GUID: it has no " + GuidLayoutName(*form.layout) + " layout"};
    std::string text = GuidToLayout(*form.layout, digits, lower);
    // An empty result from GuidToLayout means the layout refuses this GUID, such as bluetooth off
    // its base.
    if (text.empty())
        throw CommandFailure{Quoted(plain) + " is refused: " + NoLayoutWhy(*form.layout)};
    return text;
}

std::string NoLayoutWhy(GuidLayout layout)
{
    if (layout == GuidLayout::Bluetooth)
        return "only GUIDs on the Bluetooth base (0000xxxx-0000-1000-8000-00805F9B34FB) have a short form";
    return std::string("it has no ") + GuidLayoutName(layout) + " layout";
}

void AppendRendering(std::string& out, const OutputForm& form, const std::string& digits, bool lower)
{
    // A layout gets the digits and `lower` directly; a form first rebuilds the plain text from the
    // digits and then cases it.
    if (form.layout)
        AppendGuidLayout(out, *form.layout, digits, lower);
    else
        out += RenderGuid(form.form, InCase(GuidToPlain(digits), lower));
}

std::string ForClipboard(const std::string& text)
{
    std::string out;
    // Reserves one extra byte for every 16 characters as room for the added CRs; this is only a
    // growth hint.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // A line feed gets a CR before it, so "a\nb" becomes "a\r\nb".
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string InCase(std::string guid, bool lower)
{
    if (lower)
        for (char& c : guid)
            if (c >= 'A' && c <= 'F')
                c = static_cast<char>(c - 'A' + 'a');
    return guid;
}

void LowerGuids(StoredEntries& entries)
{
    for (StoredEntry& e : entries)
        e.guid = InCase(e.guid, true);
}

std::string GuidOperand(const std::string& text, const std::string& what)
{
    const GuidReading reading = ReadGuidText(text);
    if (!reading.accepted)
        throw CommandFailure{what + " " + Quoted(text) + " is refused: " + reading.why};
    // The output is rebuilt from the digits, so the same GUID given in any accepted form comes out
    // as one plain text.
    return GuidToPlain(reading.digits);
}

} // namespace tbcli
