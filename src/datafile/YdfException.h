#pragma once
#include <cstdint>

// The one exception of the data file library, thrown by value. Its code is a
// library message number (0 to 5, see the message table) or a system error
// number of the file layer, as IsLibraryMessage() tells.
class CYdfException {
public:
    CYdfException();
    virtual ~CYdfException();

    int Code() const { return m_code; }
    const char* FileName() const { return m_fileName; }
    // The message of this failure, kept with the exception.
    const char* Text() const { return m_text; }
    // Whether Code() is a library message number rather than a system error.
    bool IsLibraryMessage() const { return m_library; }
    // Who holds the file, when a failure is that another program holds it
    // and the holder is known ("It is held by ..."; empty otherwise). The
    // text says it too.
    const char* Holder() const { return m_holder; }

    // Library message index (0..5): ExceptionText and code from the table;
    // any other index changes nothing.
    void SetError(int index);
    void SetSystemError(const char* text, int code, const char* holder = "");
    void SetFileName(const char* path);

private:
    int32_t m_code;
    char m_fileName[128];
    int32_t m_reserved;
    char m_text[256];
    bool m_library = false;
    char m_holder[256];
};

// Library messages.
enum : int {
    kYdfSuccess = 0,
    kYdfUnknownError = 1,
    kYdfReadOnly = 2,
    kYdfKeyTypeMismatch = 3,
    kYdfDriveNotWritable = 4,
    kYdfDriveNotReady = 5,
};
const char* YdfMessage(int index);  // null outside 0..5

// Text of failures that the original message table has no entry for.
inline constexpr const char* kYdfDamagedText = "The file is damaged and cannot be used";
inline constexpr const char* kYdfTooLargeText = "The file would grow beyond 2147483647 bytes";
inline constexpr const char* kYdfReadFailedText = "The file cannot be read";
inline constexpr const char* kYdfCutShortText = "it ends before a record that its index names";

// The library-wide error state (one thread).
extern int32_t LastErrorCode;          // of the last open, read or write
extern char LastErrorText[256];        // system text of the last open
extern char ExceptionText[256];        // message of the latest failure
CYdfException& PreparedException();   // filled in by failures, then thrown as a copy

// The text for a system error number; 0 means the file layer's latest error.
char* SystemErrorText(int code, char* buffer, int size);

// Fill the prepared exception and throw a copy of it.
[[noreturn]] void ThrowYdfError(int index);
[[noreturn]] void ThrowYdfSystemError(int code);
[[noreturn]] void ThrowYdfText(int code, const char* text);
// The file is held by another program (or by this one): text with the holder
// after it, and the holder kept apart too.
[[noreturn]] void ThrowYdfHeld(int code, const char* text, const char* holder);
// The file would grow past what its 32-bit offsets reach.
[[noreturn]] void ThrowYdfTooLarge();
// A read of the file failed with code, or (code 0) found fewer bytes than the
// index names.
[[noreturn]] void ThrowReadFailure(int32_t code);
