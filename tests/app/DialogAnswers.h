#pragma once
// Answers of the tests to the program's dialogs, given as a user gives them:
// keys typed once the dialog has the keyboard, into its window.
#include "MainFormTestSupport.h"
#include "ModalAnswer.h"
#include "TFileDialog.h"
#include "TextFUnit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

// Types the text as the keyboard does: into the window, which hands the keys
// to whatever has them there (an open popup first).
inline void typeInto(QWindow* window, const QString& text)
{
    for (const QChar c : text) {
        // Keys beyond ASCII arrive with their text only, as a keyboard layout
        // delivers them.
        const Qt::Key key = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(c), Qt::NoModifier);
    }
}

// Waits until the file dialog is the active window and its name field has
// the focus, as a user waits before typing: keys sent before that go
// nowhere. False when it never comes to that.
inline bool waitForNameField(TFileDialog* dialog)
{
    return QTest::qWaitFor([dialog] { return dialog->isActiveWindow() && dialog->FileNameEdit()->hasFocus(); });
}

// Answers a file dialog: picks the filter at FilterIndex in its list with
// the keyboard (when given; the dialog keeps the one chosen last), types the
// whole path into the name field and presses Return. Any other dialog is
// closed. A dialog that never takes the keyboard, or stays open after
// Return, fails the test and is closed, so that the test goes on.
inline ModalAnswer::Answer chooseFile(const QString& path, int filterIndex = -1)
{
    return [path, filterIndex](QWidget* dialog) {
        auto* files = qobject_cast<TFileDialog*>(dialog);
        if (files == nullptr) {
            dialog->close();
            return;
        }
        if (!waitForNameField(files)) {
            files->reject();
            QFAIL("the file dialog never took the keyboard");
        }
        QWindow* window = files->windowHandle();
        if (filterIndex >= 0) {
            auto* filters = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            filters->setFocus(Qt::TabFocusReason);
            QTest::keyClick(window, Qt::Key_Home);
            for (int i = 0; i < filterIndex; ++i)
                QTest::keyClick(window, Qt::Key_Down);
            // Back in the name field, whose text the focus selects whole.
            files->FileNameEdit()->setFocus(Qt::TabFocusReason);
            if (!waitForNameField(files)) {
                files->reject();
                QFAIL("the name field did not take the focus back");
            }
        }
        typeInto(window, path);
        QTest::keyClick(window, Qt::Key_Return);
        if (files->isVisible()) {
            files->reject();
            QFAIL(qPrintable(QStringLiteral("the file dialog did not take %1").arg(path)));
        }
    };
}

// Answers the text dialog with the text and OK; closes any other dialog.
inline ModalAnswer::Answer enterText(const QString& text)
{
    return [text](QWidget* dialog) {
        if (dialog == TextForm)
            TextForm->Memo1->setPlainText(text);
        dialog->close();
    };
}

// Drags a body from (x1, y1) to (x2, y2) and clicks the tip at (tx, ty), all
// in view pixels; the text dialog gets the text.
inline void placeBubble(int x1, int y1, int x2, int y2, int tx, int ty, const QString& text)
{
    QWindow* window = MainForm->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(x1, y1));
    QTest::mouseMove(window, inWindow(x2, y2));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(x2, y2));
    QTest::mouseMove(window, inWindow(tx, ty));
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(tx, ty));
    ModalAnswer reply(enterText(text));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(tx, ty));
    QVERIFY(reply.Seen());
}
