// The main window's drawing options: smooth edges ("Kanten glätten") and the
// shadow's colour, opacity and blur. They lie in free places of the panel,
// beside the shadow's other options; every change redraws the view.
#include "MainUnit.h"

#include "TBitBtnXP.h"
#include "TRxSpinEdit.h"
#include "TShape.h"

#include <QCheckBox>
#include <QFrame>
#include <QColorDialog>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

void TMainForm::CreateDrawingControls()
{
    const auto keep = [this](QMetaObject::Connection connection) { FConnections.push_back(connection); };

    // Below "Schattenentfernung", right of the colour squares.
    SmoothCheck = new QCheckBox(QStringLiteral("Kanten glätten"), Panel1);
    SmoothCheck->setObjectName(QStringLiteral("SmoothCheck"));
    SmoothCheck->setGeometry(566, 83, 112, 17);
    SmoothCheck->setToolTip(QStringLiteral("Umrisse, Schatten und Text mit weichen Kanten zeichnen"));

    // Right of the shadow's distance: its colour.
    ShadowColorShape = new TShape(Panel1);
    ShadowColorShape->setObjectName(QStringLiteral("ShadowColorShape"));
    ShadowColorShape->setGeometry(757, 68, 22, 22);
    ShadowColorShape->SetBrushColor(Qt::black);
    ShadowColorShape->Hint = QStringLiteral("Schattenfarbe");
    ShadowColorShape->setToolTip(ShadowColorShape->Hint);

    // Below the undo buttons: the shadow's opacity and blur, their names as
    // tool tips (the panel has no room for captions there).
    const auto spin = [this](const char* name, const QString& tip, int x, int value, int maxValue) {
        auto* edit = new TRxSpinEdit(Panel1);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(x, 104, 39, 21);
        edit->SetMinValue(0);
        edit->SetMaxValue(maxValue);
        edit->SetIncrement(1);
        edit->SetValue(value);
        edit->setToolTip(tip);
        edit->setAccessibleName(tip);
        // A dropped file goes to the window, not into the field's text.
        if (auto* text = edit->findChild<QLineEdit*>())
            text->setAcceptDrops(false);
        return edit;
    };
    ShadowOpacityEd = spin("ShadowOpacityEd", QStringLiteral("Deckkraft des Schattens in %"), 779, 100, 100);
    ShadowBlurEd = spin("ShadowBlurEd", QStringLiteral("Weichzeichnen des Schattens"), 820, 0, 50);

    setTabOrder(RedoBtn, SmoothCheck);
    setTabOrder(SmoothCheck, ShadowOpacityEd);
    setTabOrder(ShadowOpacityEd, ShadowBlurEd);

    // With bubbles selected in the edit mode a change gives them the value
    // as their own; otherwise it is the page's.
    const auto give = [this](const TBubbleStyle& given) {
        if (!GiveSelectionStyle(given))
            PaintBox1Paint(this);
    };
    keep(connect(SmoothCheck, &QCheckBox::clicked, this, [this, give] {
        TBubbleStyle given;
        given.Smooth = SmoothCheck->isChecked();
        give(given);
    }));
    keep(connect(ShadowColorShape, &TShape::MouseDown, this, [this, give] {
        ColorDialog1->setCurrentColor(ShadowColorShape->BrushColor());
        if (ColorDialog1->exec() != QDialog::Accepted)
            return;
        ShadowColorShape->SetBrushColor(ColorDialog1->selectedColor());
        TBubbleStyle given;
        given.ShadowColor = DrawingOptionsOfControls().ShadowColor;
        give(given);
    }));
    keep(connect(ShadowOpacityEd, &TRxSpinEdit::Change, this, [this, give] {
        TBubbleStyle given;
        given.ShadowColor = DrawingOptionsOfControls().ShadowColor;
        give(given);
    }));
    keep(connect(ShadowBlurEd, &TRxSpinEdit::Change, this, [this, give] {
        TBubbleStyle given;
        given.ShadowBlur = DrawingOptionsOfControls().ShadowBlur;
        give(given);
    }));
}

TViewOptions TMainForm::DrawingOptionsOfControls() const
{
    TViewOptions options;
    ReadDrawingOptions(options);
    return options;
}

void TMainForm::ReadDrawingOptions(TViewOptions& Options) const
{
    Options.Smooth = SmoothCheck->isChecked();
    QColor shadow = ShadowColorShape->BrushColor();
    // The field reads as it is typed; a value beyond its range counts as
    // the nearest end.
    shadow.setAlpha((std::clamp(ShadowOpacityEd->Value(), 0, 100) * 255 + 50) / 100);
    Options.ShadowColor = shadow;
    Options.ShadowBlur = std::clamp(ShadowBlurEd->Value(), 0, 50);
}

void TMainForm::ShowDrawingOptions(const TViewOptions& Options)
{
    // Values put in are no change by the user: the handlers are not told.
    SmoothCheck->setChecked(Options.Smooth);
    ShadowColorShape->SetBrushColor(Options.ShadowColor.rgb());
    const std::pair<TRxSpinEdit*, std::int32_t> values[] = {
        {ShadowOpacityEd, (Options.ShadowColor.alpha() * 100 + 127) / 255},
        {ShadowBlurEd, Options.ShadowBlur}};
    for (const auto& [edit, value] : values) {
        if (edit->Value() == value)
            continue;
        const QSignalBlocker quiet(edit);
        edit->SetValue(value);
    }
}
