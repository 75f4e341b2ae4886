#include "cli/GuidForms.h"

#include "guid/Guidformat.h"

namespace tbcli {

GuidForm FormOption(const ParsedArgs& parsed)
{
    const auto name = parsed.Value("form");
    if (!name)
        return GuidForm::Plain;
    const auto form = GuidFormFromName(*name);
    if (!form)
        throw UsageError{"unknown form '" + *name + "' (forms: " + GuidFormNames() + ")"};
    return *form;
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
    return "none|plain|registry|static-const|define-guid|ole-create";
}

std::string RenderGuid(GuidForm form, const std::string& plain)
{
    return GuidToFormat(static_cast<int>(form), plain);
}

} // namespace tbcli
