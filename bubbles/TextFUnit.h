#pragma once
// TextFUnit: the dialog in which the user types the text of a bubble.
#include "TMadeOnFirstUse.h"

#include <QDialog>

class QFrame;
class QPlainTextEdit;
class QStatusBar;
class TBitBtnXP;

class TTextForm : public QDialog {
    Q_OBJECT

public:
    explicit TTextForm(QWidget* parent = nullptr);

    QFrame* Panel1;
    TBitBtnXP* BitBtn1;
    QStatusBar* StatusBar1;
    QPlainTextEdit* Memo1;

    // Fills the memo with a bubble's text (its lines end in CR LF); a null
    // text empties it.
    void SetMemoText(const char* Text);
    // The memo's whole text without zero characters, its lines joined by
    // CR LF, as UTF-8 in a new buffer from std::malloc of exactly length + 1
    // bytes with the terminating zero. The caller owns it and releases it
    // with std::free.
    char* NewMemoText() const;

    void FormShow(QObject* Sender);
    void BitBtn1Click(QObject* Sender);

    // Centred on the screen before each showing, the first included.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The one text dialog of the program: made when the first bubble asks for its
// text, then reused until the program ends.
extern TMadeOnFirstUse<TTextForm> TextForm;
