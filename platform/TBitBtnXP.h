#pragma once
// A push button with a picture. Its kind chooses a standard picture of the
// style (OK, cancel, the question mark of help); custom buttons take the
// picture they are given.
#include <QIcon>
#include <QPushButton>

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp };

class TBitBtnXP : public QPushButton {
    Q_OBJECT

public:
    explicit TBitBtnXP(QWidget* parent = nullptr);
    TBitBtnXP(TBitBtnKind kind, const QString& caption, QWidget* parent = nullptr);

    TBitBtnKind Kind() const { return FKind; }
    // Gives the button the standard picture of the kind; bkCustom keeps the
    // current picture.
    void SetKind(TBitBtnKind kind);

    // The picture of a custom button.
    void SetGlyph(const QIcon& glyph);

    // The standard picture that a kind stands for (empty for bkCustom).
    static QIcon KindGlyph(TBitBtnKind kind, const QStyle* style);

protected:
    void changeEvent(QEvent* event) override;

private:
    TBitBtnKind FKind = bkCustom;
};
