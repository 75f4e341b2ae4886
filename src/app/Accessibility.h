#pragma once
// Keyboard and screen-reader access that the windows' designs leave to the
// platform: accessible names for controls that show no text of their own, a
// focus frame for the GUID display, and F10 for the menu bar.
class QMainWindow;
class QWidget;

// Names the controls of the main window found by their object names (the help
// button, the GUID display, the stored list), whatever kind of widget they are.
void NameMainWindowControls(QWidget* window);

// Draws a focus frame around `widget` while it has the keyboard focus.
void ShowFocusFrame(QWidget* widget);

// F10 opens the window's first menu, as it does on other desktops.
void OpenMenuBarOnF10(QMainWindow* window);

// Shift+F10 opens the context menu of `widget` while it has the focus, as the
// Menu key does: at the text cursor, or at the current item of a list.
void OpenContextMenuOnShiftF10(QWidget* widget);
