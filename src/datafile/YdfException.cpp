/*
 * Keeps the library's error state and builds its exceptions. Every thrower fills one static
 * prepared exception, mirrors the message into ExceptionText and throws a copy, so the prepared
 * object keeps the latest failure. Library messages come from a six-entry table; system errors
 * take their text from the file layer.
 */
#include "datafile/YdfException.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file/FileLayer.h"

namespace {
// Indexed by the library message numbers 0 to 5 of the header's enum; YdfMessage checks the range
// before reading it.
const char* const kMessages[] = {
    "Success",
    "Unknown File Error",
    "Read-only file cannot be opened for writing",
    "The index key type does not match",
    "The drive type does not support writting",
    "The drive is not ready",
};

// snprintf cuts the text to size-1 bytes and always terminates it; a null text gives an empty
// string.
void CopyText(char* dest, size_t size, const char* text)
{
    std::snprintf(dest, size, "%s", text ? text : "");
}
}  // namespace

int32_t LastErrorCode = 0;
char LastErrorText[256] = {};
char ExceptionText[256] = {};

CYdfException& PreparedException()
{
    // Function-local static: built on the first use, then shared by every thrower and reused
    // across failures.
    static CYdfException prepared;
    return prepared;
}

// Code 6 lies outside the message table, and m_library stays false until SetError runs.
CYdfException::CYdfException() : m_code(6), m_fileName{}, m_reserved(0), m_text{}, m_holder{} {}

CYdfException::~CYdfException() = default;

const char* YdfMessage(int index)
{
    return index >= 0 && index <= 5 ? kMessages[index] : nullptr;
}

void CYdfException::SetError(int index)
{
    const char* message = YdfMessage(index);
    // An index outside 0..5 leaves both texts, the holder and the code untouched.
    if (message == nullptr)
        return;
    CopyText(ExceptionText, sizeof ExceptionText, message);
    CopyText(m_text, sizeof m_text, message);
    m_holder[0] = '\0';
    m_code = index;
    m_library = true;
}

void CYdfException::SetSystemError(const char* text, int code, const char* holder)
{
    CopyText(ExceptionText, sizeof ExceptionText, text);
    CopyText(m_text, sizeof m_text, text);
    CopyText(m_holder, sizeof m_holder, holder);
    m_code = code;
    m_library = false;
}

void CYdfException::SetFileName(const char* path)
{
    CopyText(m_fileName, sizeof m_fileName, path);
}

char* SystemErrorText(int code, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return buffer;
    // Code 0 falls back to LastErrorCode, so the text describes the last recorded error.
    if (code == 0)
        code = LastErrorCode;
    CopyText(buffer, size_t(size), tbfile::ErrorText(code).c_str());
    return buffer;
}

void ThrowYdfError(int index)
{
    PreparedException().SetError(index);
    // A copy is thrown, so the prepared object stays for the next failure.
    throw CYdfException(PreparedException());
}

void ThrowYdfSystemError(int code)
{
    char text[256];
    SystemErrorText(code, text, sizeof text);
    PreparedException().SetSystemError(text, code);
    throw CYdfException(PreparedException());
}

void ThrowReadFailure(int32_t code)
{
    LastErrorCode = code ? code : tbfile::kErrIoDevice;
    // Code 0 means a short read: the stored code becomes the I/O device error, but the text reads
    // "The file cannot be read: it ends before a record that its index names."
    const std::string why = code ? tbfile::ErrorText(code) : std::string(kYdfCutShortText) + ".";
    const std::string text = std::string(kYdfReadFailedText) + ": " + why;
    ThrowYdfText(LastErrorCode, text.c_str());
}

void ThrowYdfText(int code, const char* text)
{
    PreparedException().SetSystemError(text, code);
    throw CYdfException(PreparedException());
}

void ThrowYdfHeld(int code, const char* text, const char* holder)
{
    // An empty holder adds no separating space, so the text stays as given.
    const std::string whole = std::string(text) + (*holder ? " " : "") + holder;
    PreparedException().SetSystemError(whole.c_str(), code, holder);
    throw CYdfException(PreparedException());
}

void ThrowYdfTooLarge()
{
    ThrowYdfText(tbfile::kErrFileTooLarge, kYdfTooLargeText);
}
