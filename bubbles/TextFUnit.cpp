/*
 * The dialog in which a bubble's text is typed. SetMemoText loads a stored text (CR LF lines,
 * UTF-8) into the plain-text memo, and NewMemoText turns the memo back into that form in a new
 * malloc'd buffer that the caller frees. Each showing centres the dialog and gives the memo focus.
 * Only the OK button closes it, because Escape is swallowed.
 */
#include "TextFUnit.h"

#include "FormFont.h"
#include "TBitBtnXP.h"
#include "WindowPlacement.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

TMadeOnFirstUse<TTextForm> TextForm;

TTextForm::TTextForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TextForm"));
    setWindowTitle(QStringLiteral("Text eingeben"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(FormFont());

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setFixedHeight(41);

    BitBtn1 = new TBitBtnXP(bkOK, QStringLiteral("OK"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(8, 8, 75, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn1); });

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves focus instead of being typed, so typing alone puts no tab into the text.
    Memo1->setTabChangesFocus(true);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Memo1, 1);
    layout->addWidget(StatusBar1);

    // The size is fixed and the memo has no scroll bars, so text taller than the memo is reached
    // only with the caret.
    setFixedSize(510, 296);
}

void TTextForm::SetMemoText(const char* Text)
{
    if (Text == nullptr) {
        Memo1->clear();
        return;
    }
    QString text = QString::fromUtf8(Text);
    // The memo ends lines in LF: "a\r\nb" becomes "a\nb", while a lone CR is left as it is.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(text);
}

char* TTextForm::NewMemoText() const
{
    QString text = Memo1->toPlainText();
    // The stored text ends at its first zero byte: a zero character (pasted
    // from elsewhere) is left out, and what follows it is kept.
    text.remove(QChar(u'\0'));
    // This runs after the zero characters are removed. "a\nb" becomes "a\r\nb", which is 4 bytes,
    // so the buffer below holds 5.
    text.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray bytes = text.toUtf8();
    const auto length = static_cast<std::size_t>(bytes.size());
    auto* buffer = static_cast<char*>(std::malloc(length + 1));
    // When allocation fails, the caller gets null instead of a buffer.
    if (buffer == nullptr)
        return nullptr;
    std::memcpy(buffer, bytes.constData(), length);
    buffer[length] = '\0';
    return buffer;
}

void TTextForm::FormShow(QObject*)
{
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TTextForm::BitBtn1Click(QObject*)
{
    accept();
}

void TTextForm::setVisible(bool visible)
{
    // The dialog is placed before the base class shows it, so it first appears already centred.
    if (visible)
        PlaceCentred(this);
    QDialog::setVisible(visible);
}

void TTextForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set after the base show handling, so typing goes straight into the memo.
    FormShow(this);
}

void TTextForm::keyPressEvent(QKeyEvent* event)
{
    // There is no cancel button: Escape leaves the dialog open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
