// The main window's drawing options: smooth edges ("Kanten glätten") and the
// shadow's colour, opacity and blur. They lie in free places of the panel,
// beside the shadow's other options; every change redraws the view.
#include "MainUnit.h"

#include "TBitBtnXP.h"
#include "TRxSpinEdit.h"
#include "TShape.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>

#include <algorithm>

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

    keep(connect(SmoothCheck, &QCheckBox::clicked, this, [this] { PaintBox1Paint(this); }));
    keep(connect(ShadowColorShape, &TShape::MouseDown, this, [this] { ChooseColour(ShadowColorShape); }));
    for (TRxSpinEdit* edit : {ShadowOpacityEd, ShadowBlurEd})
        keep(connect(edit, &TRxSpinEdit::Change, this, [this] { PaintBox1Paint(this); }));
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
