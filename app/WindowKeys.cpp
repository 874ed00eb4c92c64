/*
 * Keeps one table of the window's commands and the keys that trigger each; Redo and PictureMenu
 * have two. WindowKeysOf gives the keys of a command. IsWindowKey tells whether a single pressed
 * key is one of them.
 */
#include "WindowKeys.h"

#include <vector>

namespace {

struct TWindowKey {
    TWindowCommand Command;
    QList<QKeySequence> Keys;
};

const std::vector<TWindowKey>& windowKeys()
{
    // Built once, on the first call, and shared by both lookups.
    static const std::vector<TWindowKey> keys = {
        {TWindowCommand::Open, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {TWindowCommand::Save, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {TWindowCommand::Help, {QKeySequence(Qt::Key_F1)}},
        {TWindowCommand::Copy, {QKeySequence(Qt::CTRL | Qt::Key_C)}},
        {TWindowCommand::Paste, {QKeySequence(Qt::CTRL | Qt::Key_V)}},
        {TWindowCommand::Print, {QKeySequence(Qt::CTRL | Qt::Key_P)}},
        {TWindowCommand::ProjectOpen, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}},
        {TWindowCommand::ProjectSave, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
        {TWindowCommand::PictureMenu, {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}},
        {TWindowCommand::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {TWindowCommand::Redo, {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
        {TWindowCommand::EditMode, {QKeySequence(Qt::CTRL | Qt::Key_E)}},
        {TWindowCommand::ZoomFit, {QKeySequence(Qt::CTRL | Qt::Key_0)}},
        {TWindowCommand::Zoom100, {QKeySequence(Qt::CTRL | Qt::Key_1)}},
        {TWindowCommand::DeleteLast, {QKeySequence(Qt::Key_Escape)}},
        {TWindowCommand::Duplicate, {QKeySequence(Qt::CTRL | Qt::Key_D)}},
    };
    return keys;
}

} // namespace

QList<QKeySequence> WindowKeysOf(TWindowCommand Command)
{
    for (const TWindowKey& key : windowKeys()) {
        // The first entry for the command wins; a command not in the table gets an empty list.
        if (key.Command == Command)
            return key.Keys;
    }
    return {};
}

bool IsWindowKey(QKeyCombination Pressed)
{
    // The keypad flag is dropped, so Ctrl with the 0 of the number pad counts as Ctrl+0, the key
    // of ZoomFit.
    const QKeyCombination plain(Pressed.keyboardModifiers() & ~Qt::KeypadModifier, Pressed.key());
    for (const TWindowKey& key : windowKeys()) {
        for (const QKeySequence& sequence : key.Keys) {
            // Only one-chord sequences can match a single press. For example, a pressed Shift+F10
            // matches the second entry of PictureMenu.
            if (sequence.count() == 1 && sequence[0] == plain)
                return true;
        }
    }
    return false;
}
