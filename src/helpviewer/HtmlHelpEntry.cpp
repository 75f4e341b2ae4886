// The exported entry point of the help control module.
#include "helpviewer/HelpViewer.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace {

constexpr unsigned int kDisplayTopic = 0x00; // HH_DISPLAY_TOPIC
constexpr unsigned int kHelpContext = 0x0F;  // HH_HELP_CONTEXT

QPointer<HelpViewer> g_viewer;

} // namespace

// hwndCaller is the address of the calling QWidget, or null. The one help
// window becomes that widget's own top-level window, so it closes with it.
// Returns the help window's address, or null when nothing was shown.
extern "C" __attribute__((visibility("default"))) void* HtmlHelpA(void* hwndCaller, const char* pszFile,
                                                                  unsigned int uCommand,
                                                                  std::uintptr_t dwData)
{
    if (!pszFile || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (uCommand != kHelpContext && uCommand != kDisplayTopic)
        return nullptr;
    try {
        if (!g_viewer)
            g_viewer = new HelpViewer(static_cast<QWidget*>(hwndCaller));
        const QString file = QFile::decodeName(pszFile);
        if (uCommand == kHelpContext)
            g_viewer->showContext(file, std::uint32_t(dwData));
        else
            g_viewer->showDefaultTopic(file);
        return static_cast<QWidget*>(g_viewer.data());
    } catch (...) {
        return nullptr;
    }
}
