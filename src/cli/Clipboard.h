#pragma once
#include <string>

namespace tbcli {

// CommandFailure unless a graphical session is named (DISPLAY or WAYLAND_DISPLAY).
void CheckClipboardReachable();

// Hands `text` to the clipboard keeper, a small detached Qt program that owns
// the clipboard until another program takes it, so the text stays there after
// this command has ended. CommandFailure when the keeper cannot take it.
void CopyToClipboard(const std::string& text);

} // namespace tbcli
