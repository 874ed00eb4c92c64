// The text dialog: its layout and its keys.
#include "AppTestMain.h"
#include "ModalAnswer.h"
#include "TBitBtnXP.h"
#include "TPlauderwolkeApplication.h"
#include "TextFUnit.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFrame>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <cstdlib>
#include <memory>

namespace {
// Tests the text dialog with QtTest: the init and cleanup slots create and destroy the forms
// around each test function, so every test starts with a fresh TextForm. A test that opens the
// dialog first builds a ModalAnswer whose callback runs while exec is showing it; the callback
// records what it sees, and it clicks OK to end exec. Text passes into the memo through
// SetMemoText and back out through NewMemoText. Each buffer NewMemoText returns is owned by a
// unique_ptr with the FreeText deleter.
struct FreeText {
    // Releases the buffer with std::free, so unique_ptr never applies delete to it.
    void operator()(char* text) const { std::free(text); }
};
} // namespace

class TestTextForm : public QObject {
    Q_OBJECT

private slots:
    void init() { application()->CreateForms(); }
    void cleanup() { application()->DestroyForms(); }

    void layout();
    void keysInTheDialog();
    void textRoundTrip_data();
    void textRoundTrip();
    void pastedNulCharacterKeepsTheRest();
};

void TestTextForm::layout()
{
    QCOMPARE(TextForm->windowTitle(), QStringLiteral("Text eingeben"));
    QCOMPARE(TextForm->objectName(), QStringLiteral("TextForm"));
    QCOMPARE(TextForm->font().pixelSize(), 11);
    QCOMPARE(TextForm->font().family(), QStringLiteral("MS Sans Serif"));
    const Qt::WindowFlags flags = TextForm->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));

    QRect shownAt;
    QRect screenArea;
    bool memoFocused = false;
    // The callback reads the geometry and focus while the dialog is shown, then clicks OK so that
    // exec returns.
    ModalAnswer reply([&](QWidget* dialog) {
        shownAt = dialog->frameGeometry();
        screenArea = dialog->screen()->availableGeometry();
        memoFocused = TextForm->focusWidget() == TextForm->Memo1;
        TextForm->BitBtn1->click();
    });
    TextForm->exec();
    QVERIFY(reply.Seen());
    QVERIFY(memoFocused);
    // A tolerance of one pixel allows for rounding when halving odd frame or screen sizes.
    QVERIFY(qAbs(shownAt.center().x() - screenArea.center().x()) <= 1);
    QVERIFY(qAbs(shownAt.center().y() - screenArea.center().y()) <= 1);

    QCOMPARE(TextForm->size(), QSize(510, 296));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(TextForm->minimumSize(), TextForm->maximumSize());
    QCOMPARE(TextForm->Panel1->geometry(), QRect(0, 0, 510, 41));
    QCOMPARE(TextForm->BitBtn1->geometry(), QRect(8, 8, 75, 25));
    QCOMPARE(TextForm->BitBtn1->text(), QStringLiteral("OK"));
    QCOMPARE(TextForm->BitBtn1->Kind(), bkOK);
    QVERIFY(!TextForm->BitBtn1->icon().isNull());
    QVERIFY(TextForm->BitBtn1->isDefault());
    // The memo fills the gap between the panel and the status bar: 41 + 236 = 277, and 277 + 19 =
    // 296, the dialog's height.
    QCOMPARE(TextForm->Memo1->geometry(), QRect(0, 41, 510, 236));
    QCOMPARE(TextForm->StatusBar1->geometry(), QRect(0, 277, 510, 19));
    QCOMPARE(TextForm->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(TextForm->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestTextForm::keysInTheDialog()
{
    bool stillOpenAfterEnter = false, stillOpenAfterEscape = false;
    int wrappedLines = 0;
    ModalAnswer reply([&](QWidget*) {
        QPlainTextEdit* memo = TextForm->Memo1;
        QTest::keyClicks(memo, QStringLiteral("Erste"));
        // Return in the memo must add a line rather than press the default OK button; Escape must
        // not close the dialog either.
        QTest::keyClick(memo, Qt::Key_Return);
        stillOpenAfterEnter = TextForm->isVisible();
        QTest::keyClick(memo, Qt::Key_Escape);
        stillOpenAfterEscape = TextForm->isVisible();
        // A long line wraps at the right edge.
        QTest::keyClicks(memo, QStringLiteral("Ein recht langer Satz, der nicht in eine Zeile des "
                                              "Eingabefeldes passt und deshalb umbrochen wird, "
                                              "am rechten Rand, ohne dass ein Rollbalken erscheint."));
        // Lets the pending layout run, so the line count reflects the wrapped text.
        QCoreApplication::processEvents();
        wrappedLines = memo->document()->lastBlock().layout()->lineCount();
        TextForm->BitBtn1->click();
    });
    TextForm->exec();
    QVERIFY(reply.Seen());
    QVERIFY(stillOpenAfterEnter);
    QVERIFY(stillOpenAfterEscape);
    QVERIFY(wrappedLines > 1);
    // Two blocks: "Erste" and the long sentence, split by the single Return.
    QCOMPARE(TextForm->Memo1->document()->blockCount(), 2);
}

void TestTextForm::textRoundTrip_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one line") << QByteArray("Hallo") << QStringLiteral("Hallo");
    // Stored text uses CR LF line ends; the memo shows only LF.
    QTest::newRow("lines") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n");
    QTest::newRow("umlauts") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e") << QStringLiteral("Grüße");
    QTest::newRow("empty") << QByteArray("") << QString();
}

void TestTextForm::textRoundTrip()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    TextForm->SetMemoText(stored.constData());
    QCOMPARE(TextForm->Memo1->toPlainText(), shown);
    const std::unique_ptr<char, FreeText> copy(TextForm->NewMemoText());
    QVERIFY(copy != nullptr);
    // The copy must be a new buffer and not the pointer that was passed in.
    QVERIFY(copy.get() != stored.constData());
    QCOMPARE(QByteArray(copy.get()), stored);
    // A null text empties the memo.
    TextForm->SetMemoText(nullptr);
    QVERIFY(TextForm->Memo1->toPlainText().isEmpty());
}

void TestTextForm::pastedNulCharacterKeepsTheRest()
{
    // Pasted as a user pastes it: through the clipboard, with the keys.
    const QString pasted = QStringLiteral("vorher") + QChar(u'\0') + QStringLiteral("nachher\nzweite") + QChar(u'\0');
    // Puts the text on the clipboard so that Ctrl+V pastes it into the memo, with the NULs
    // included.
    QApplication::clipboard()->setText(pasted);
    ModalAnswer reply([](QWidget*) {
        QTest::keyClick(TextForm->Memo1, Qt::Key_V, Qt::ControlModifier);
        TextForm->BitBtn1->click();
    });
    // Emptied first, so the memo afterwards holds only the pasted text.
    TextForm->Memo1->clear();
    TextForm->exec();
    QVERIFY(reply.Seen());
    QCOMPARE(TextForm->Memo1->toPlainText(), pasted); // the memo shows what was pasted
    const std::unique_ptr<char, FreeText> stored(TextForm->NewMemoText());
    QVERIFY(stored != nullptr);
    // Storing drops each NUL but keeps the text after it, and turns LF into CR LF.
    QCOMPARE(QByteArray(stored.get()), QByteArray("vorhernachher\r\nzweite"));
}

PLAUDERWOLKE_APP_TEST_MAIN(TestTextForm)
#include "test_text_form.moc"
