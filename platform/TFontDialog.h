#pragma once
// The font dialog: Qt's own (never the desktop's), with a colour list in its
// effects part beside strikeout and underline ("Farbe:", the sixteen basic
// colours). The colour chosen is returned with the font when the dialog is
// confirmed; cancelling keeps the one returned before.
#include <QColor>
#include <QFontDialog>

class QComboBox;
class QGroupBox;

class TFontDialog : public QFontDialog {
    Q_OBJECT

public:
    explicit TFontDialog(QWidget* parent = nullptr);

    // The colour shown in the list; one that is not among the basic colours
    // is added to the list.
    void SetCurrentColor(const QColor& colour);
    QColor CurrentColor() const;
    // The colour of the last confirmed showing (black before the first).
    QColor SelectedColor() const { return FSelectedColor; }

    // The colour list, named "ColorCombo", inside the effects group.
    QComboBox* ColorList() const { return FColorList; }
    QGroupBox* EffectsGroup() const { return FEffects; }

    void done(int result) override;

private:
    void ShowColourInSample();

    QGroupBox* FEffects = nullptr;
    QComboBox* FColorList = nullptr;
    QColor FSelectedColor = Qt::black;
};
