#pragma once
// The keys of the main window, in one table: each works whichever of the
// window's controls has the focus, and comes before that control's own use
// of the key (a text field's copy, paste and undo, or Ctrl+E for the end of
// its line). The window makes its key actions from this table and tells its
// keys apart by it.
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>

enum class TWindowCommand {
    Open,        // clicks "Bild öffnen..."
    Save,        // clicks "Bild speichern unter..."
    Help,        // clicks "Hilfe"
    Copy,        // the selected bubbles in the edit mode, else the composed picture, to the clipboard
    Paste,       // bubbles into the page in the edit mode, else a picture or file, from the clipboard
    Print,
    ProjectOpen, // clicks "Projekt öffnen..."
    ProjectSave, // clicks "Projekt speichern..."
    PictureMenu, // opens the picture's menu
    Undo,
    Redo,
    EditMode,    // switches the edit mode
    ZoomFit,     // the whole picture fits the window
    Zoom100,     // 100 %
    DeleteLast,  // clicks "Letzte Blase löschen..."
    Duplicate,   // the selected bubbles once more, in the edit mode
};

// The keys of a command; a menu shows the first.
QList<QKeySequence> WindowKeysOf(TWindowCommand Command);

// Whether the key pressed, its keypad mark left aside, is one of the window's.
bool IsWindowKey(QKeyCombination Pressed);
