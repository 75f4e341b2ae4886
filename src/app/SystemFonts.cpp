#include "app/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <system_error>
#include <thread>

namespace {

// Joined at the latest when the program ends: a thread still running then
// would end it.
struct FontLoader {
    std::thread thread;
    ~FontLoader()
    {
        if (thread.joinable())
            thread.join();
    }
};

FontLoader& TheFontLoader()
{
    static FontLoader loader;
    return loader;
}

bool g_fontLoadStarted = false;

bool KnowsFamily(const std::string& family)
{
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    bool known = false;
    if (pattern && objects && FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()))) {
        FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
        known = fonts && fonts->nfont > 0;
        if (fonts)
            FcFontSetDestroy(fonts);
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return known;
}

void LoadFontConfiguration(const std::vector<FontFamilyFiles>& families)
{
    // fontconfig makes its current configuration once, whichever thread asks
    // first; Qt's later call finds it made, application fonts included.
    if (!FcInit())
        return;
    for (const FontFamilyFiles& family : families) {
        if (KnowsFamily(family.family))
            continue;
        for (const std::string& file : family.files) {
            std::error_code missing;
            if (std::filesystem::is_regular_file(file, missing))
                FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
        }
    }
}

} // namespace

void StartLoadingSystemFonts(std::vector<FontFamilyFiles> families)
{
    if (g_fontLoadStarted)
        return;
    g_fontLoadStarted = true;
    try {
        TheFontLoader().thread = std::thread([families = std::move(families)] { LoadFontConfiguration(families); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the configuration when it needs it,
        // and the caller adds its fonts through Qt.
    }
}

void WaitForSystemFonts()
{
    FontLoader& loader = TheFontLoader();
    if (loader.thread.joinable())
        loader.thread.join();
}
