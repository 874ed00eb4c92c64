#include "TFontDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace {

struct NamedColour {
    const char* Name;
    QRgb Value;
};

// The sixteen basic colours, as font dialogs have long offered them.
constexpr NamedColour BasicColours[] = {
    {"Schwarz", 0x000000},  {"Kastanienbraun", 0x800000}, {"Grün", 0x008000},  {"Olivgrün", 0x808000},
    {"Marineblau", 0x000080}, {"Lila", 0x800080},        {"Blaugrün", 0x008080}, {"Grau", 0x808080},
    {"Silber", 0xC0C0C0},   {"Rot", 0xFF0000},            {"Hellgrün", 0x00FF00}, {"Gelb", 0xFFFF00},
    {"Blau", 0x0000FF},     {"Fuchsie", 0xFF00FF},        {"Aquamarin", 0x00FFFF}, {"Weiß", 0xFFFFFF},
};

QIcon swatch(const QColor& colour)
{
    QPixmap square(16, 12);
    square.fill(colour);
    QPainter outline(&square);
    outline.setPen(Qt::black);
    outline.drawRect(square.rect().adjusted(0, 0, -1, -1));
    return QIcon(square);
}

// The group that holds the dialog's check boxes (strikeout, underline).
QGroupBox* findEffects(QFontDialog* dialog)
{
    for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
        if (!group->findChildren<QCheckBox*>().isEmpty())
            return group;
    }
    return nullptr;
}

} // namespace

TFontDialog::TFontDialog(QWidget* parent) : QFontDialog(parent)
{
    setOption(QFontDialog::DontUseNativeDialog, true);

    FColorList = new QComboBox;
    FColorList->setObjectName(QStringLiteral("ColorCombo"));
    for (const NamedColour& colour : BasicColours) {
        const QColor value = QColor::fromRgb(colour.Value);
        FColorList->addItem(swatch(value), QString::fromUtf8(colour.Name), value);
    }
    auto* caption = new QLabel(QStringLiteral("&Farbe:"));
    caption->setBuddy(FColorList);

    FEffects = findEffects(this);
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(FColorList, 1);
    if (FEffects != nullptr && qobject_cast<QBoxLayout*>(FEffects->layout()) != nullptr) {
        static_cast<QBoxLayout*>(FEffects->layout())->addLayout(row);
    } else {
        // A font dialog of another make: the colour goes into a group of its own.
        FEffects = new QGroupBox(QStringLiteral("Effekte"), this);
        FEffects->setLayout(row);
        if (auto* box = qobject_cast<QBoxLayout*>(layout()))
            box->addWidget(FEffects);
        else if (layout() != nullptr)
            layout()->addWidget(FEffects);
    }

    connect(FColorList, &QComboBox::currentIndexChanged, this, [this] { ShowColourInSample(); });
    SetCurrentColor(FSelectedColor);
}

void TFontDialog::SetCurrentColor(const QColor& colour)
{
    const QColor opaque = colour.isValid() ? QColor::fromRgb(colour.rgb()) : QColor(Qt::black);
    int at = FColorList->findData(opaque);
    if (at < 0) {
        FColorList->addItem(swatch(opaque), opaque.name(), opaque);
        at = FColorList->count() - 1;
    }
    FColorList->setCurrentIndex(at);
    ShowColourInSample();
}

QColor TFontDialog::CurrentColor() const
{
    return FColorList->currentData().value<QColor>();
}

void TFontDialog::done(int result)
{
    if (result == QDialog::Accepted)
        FSelectedColor = CurrentColor();
    QFontDialog::done(result);
}

void TFontDialog::ShowColourInSample()
{
    // The sample text is the one line edit inside a group of the dialog. It
    // stands on white, as the text stands in a bubble of the first fill
    // colour, whatever colours the desktop gives text fields: black text on
    // a dark theme's field would hardly be seen.
    for (QGroupBox* group : findChildren<QGroupBox*>()) {
        for (QLineEdit* sample : group->findChildren<QLineEdit*>()) {
            QPalette colours = sample->palette();
            colours.setColor(QPalette::Base, Qt::white);
            colours.setColor(QPalette::Text, CurrentColor());
            sample->setPalette(colours);
        }
    }
}
