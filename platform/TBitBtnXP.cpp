#include "TBitBtnXP.h"

#include <QEvent>
#include <QStyle>

TBitBtnXP::TBitBtnXP(QWidget* parent) : QPushButton(parent)
{
    // Buttons are never default buttons unless a form says so.
    setAutoDefault(false);
}

TBitBtnXP::TBitBtnXP(TBitBtnKind kind, const QString& caption, QWidget* parent) : TBitBtnXP(parent)
{
    setText(caption);
    SetKind(kind);
}

QIcon TBitBtnXP::KindGlyph(TBitBtnKind kind, const QStyle* style)
{
    switch (kind) {
    case bkOK:
        return style->standardIcon(QStyle::SP_DialogOkButton);
    case bkCancel:
        return style->standardIcon(QStyle::SP_DialogCancelButton);
    case bkHelp:
        // The question mark that stands for help. The style's picture for a
        // dialog's help button is a life buoy, which at a button's 16 pixels
        // reads as a grey square with red corners, like a sign of an error.
        return style->standardIcon(QStyle::SP_TitleBarContextHelpButton);
    case bkCustom:
        break;
    }
    return QIcon();
}

void TBitBtnXP::SetKind(TBitBtnKind kind)
{
    FKind = kind;
    if (kind != bkCustom)
        setIcon(KindGlyph(kind, style()));
}

void TBitBtnXP::SetGlyph(const QIcon& glyph)
{
    FKind = bkCustom;
    setIcon(glyph);
}

void TBitBtnXP::changeEvent(QEvent* event)
{
    // A new style brings its own standard pictures.
    if (event->type() == QEvent::StyleChange && FKind != bkCustom)
        setIcon(KindGlyph(FKind, style()));
    QPushButton::changeEvent(event);
}
