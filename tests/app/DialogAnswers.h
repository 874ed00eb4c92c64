#pragma once
// Answers of the tests to the program's dialogs, given as a user gives them:
// keys typed once the dialog has the keyboard, into its window.
#include "MainFormTestSupport.h"
#include "ModalAnswer.h"
#include "TBitBtnXP.h"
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

// Answers the text dialog as a user does: selects what the memo holds, types
// the text over it (Return for each "\n"; keys beyond ASCII arrive with their
// text only, as a keyboard layout delivers them) and clicks OK, or closes the
// dialog with its close box. Shown, when given, gets the memo's text as the
// dialog showed it. Any other dialog is closed.
inline ModalAnswer::Answer typeText(const QString& text, QString* shown = nullptr, bool withOk = true)
{
    return [text, shown, withOk](QWidget* dialog) {
        if (dialog != TextForm) {
            dialog->close();
            return;
        }
        if (shown != nullptr)
            *shown = TextForm->Memo1->toPlainText();
        TextForm->Memo1->selectAll();
        QTest::keyClick(TextForm->Memo1, Qt::Key_Delete);
        for (const QChar c : text) {
            if (c == u'\n') {
                QTest::keyClick(TextForm->Memo1, Qt::Key_Return);
            } else if (c.unicode() < 128) {
                QTest::keyClicks(TextForm->Memo1, QString(c));
            } else {
                QTest::sendKeyEvent(QTest::Press, TextForm->Memo1, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, TextForm->Memo1, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
        if (withOk)
            QTest::mouseClick(TextForm->BitBtn1, Qt::LeftButton);
        else
            TextForm->close();
    };
}

// Places a bubble as a user does, with real mouse input through the main
// window: drags its body from From to To with the left button, clicks its
// tip at Tip (view pixels) and types the text into the text dialog, which
// must appear exactly once.
inline void placeBubble(QPoint from, QPoint to, QPoint tip, const QString& text)
{
    QWindow* window = MainForm->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(from.x(), from.y()));
    QTest::mouseMove(window, inWindow((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    QTest::mouseMove(window, inWindow(to.x(), to.y()));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(to.x(), to.y()));
    QTest::mouseMove(window, inWindow(tip.x(), tip.y()));
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(tip.x(), tip.y()));
    ModalAnswer reply(typeText(text));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(tip.x(), tip.y()));
    QVERIFY(reply.Seen());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

inline void placeBubble(int x1, int y1, int x2, int y2, int tx, int ty, const QString& text)
{
    placeBubble(QPoint(x1, y1), QPoint(x2, y2), QPoint(tx, ty), text);
}
