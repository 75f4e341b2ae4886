#pragma once
// Access to the compiled help: the help control module "hhctrl.ocx" is loaded at
// run time from the program's folder and asked, through its entry point
// HtmlHelpA, to show a topic of the compiled help file by its context id.
#include <QString>
#include <cstdint>
#include <string>

class QWidget;

// Command number of HtmlHelpA that shows the topic mapped to a context id.
constexpr unsigned int HH_HELP_CONTEXT = 0x0F;

// The entry point of the help control. The "window handle" of the caller is the
// address of the calling QWidget (or null); the result is the address of the
// help viewer window, or null.
using HtmlHelpProc = void* (*)(void* hwndCaller, const char* pszFile, unsigned int uCommand,
                               std::uintptr_t dwData);

// What went wrong while the help was being made available. Thrown by value.
struct HtmlError {
    std::int32_t code;
    char text[256];

    explicit HtmlError(std::int32_t errorCode);
    // Copies the text of code 1, 2 or 3; any other code leaves text unchanged.
    void SetText(std::int32_t errorCode);
};

// The loaded help control for one help file.
class CHtmlHelp {
public:
    explicit CHtmlHelp(const std::string& path); // throws HtmlError 2 or 3
    virtual ~CHtmlHelp();
    CHtmlHelp(const CHtmlHelp&) = delete;
    CHtmlHelp& operator=(const CHtmlHelp&) = delete;

    void* ShowContext(void* window, std::uintptr_t contextId);

    std::string helpFile;          // full path of the compiled help file
    HtmlHelpProc htmlHelpEntry;    // HtmlHelpA of the control, or null
    void* helpModule;              // dlopen handle of the control, or null
};

// The program's one help object, or null while help is not available.
extern CHtmlHelp* HtmlHelpObject;

// Replaces the help object by one for the given help file. Throws HtmlError 1
// (no such file), 2 (control not loadable) or 3 (control without HtmlHelpA).
bool InitHtmlHelp(const QString& path);
void FreeHtmlHelp();
// Shows the topic of contextId; does nothing (and returns null) without a help object.
void* ShowHtmlHelp(QWidget* window, std::uintptr_t contextId);

// Where the help control is loaded from: by default "hhctrl.ocx" in the folder
// of the running program. Tests point it elsewhere; an empty path restores the default.
void SetHtmlHelpModulePath(const QString& modulePath);
QString HtmlHelpModulePath();
