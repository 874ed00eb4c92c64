// The drawing options in the main window: "Kanten glätten", the shadow's
// colour square, its opacity and blur. They lie in free places of the panel,
// start at the values that draw as always, and every change redraws the
// view with what it asks for; set back, the view is as before.
#include "AppTestMain.h"
#include "DialogAnswers.h"
#include "MainFormTestSupport.h"
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "TRxSpinEdit.h"
#include "TShape.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <optional>

namespace {

QCheckBox* smoothCheck()
{
    return MainForm->Panel1->findChild<QCheckBox*>(QStringLiteral("SmoothCheck"));
}
TShape* shadowColour()
{
    return MainForm->Panel1->findChild<TShape*>(QStringLiteral("ShadowColorShape"));
}
TRxSpinEdit* opacityEd()
{
    return MainForm->Panel1->findChild<TRxSpinEdit*>(QStringLiteral("ShadowOpacityEd"));
}
TRxSpinEdit* blurEd()
{
    return MainForm->Panel1->findChild<TRxSpinEdit*>(QStringLiteral("ShadowBlurEd"));
}

QImage view()
{
    return MainForm->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A real click at the middle of a control of the panel, through the window.
void clickControl(QWidget* control, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint at = control->mapTo(MainForm, control->rect().center());
    QTest::mouseClick(MainForm->windowHandle(), button, {}, at);
}

// Types a value into a spin edit as the user does.
void typeValue(TRxSpinEdit* edit, int value)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::number(value));
}

// Pixels that are neither the picture's colour nor black nor white nor the
// picture's red corner: blends,
// which only smooth edges and soft or faded shadows make.
int blends(const QImage& image, QRgb picture)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            count += c != picture && c != qRgb(0, 0, 0) && c != qRgb(255, 255, 255) && c != qRgb(255, 0, 0);
        }
    return count;
}

} // namespace

class TestDrawingControls : public QObject {
    Q_OBJECT

private slots:
    void init() { showMainFormWithView(); }
    void cleanup() { application()->DestroyForms(); }

    void controlsInFreePlacesWithTheirDefaults();
    void everyChangeRedrawsWithWhatItAsks();
    void withASelectionTheyGiveTheBubblesTheirValues();
};

void TestDrawingControls::controlsInFreePlacesWithTheirDefaults()
{
    QVERIFY(smoothCheck() && shadowColour() && opacityEd() && blurEd());
    QCOMPARE(smoothCheck()->text(), QStringLiteral("Kanten glätten"));
    QCOMPARE(shadowColour()->Hint, QStringLiteral("Schattenfarbe"));
    QCOMPARE(opacityEd()->toolTip(), QStringLiteral("Deckkraft des Schattens in %"));
    QCOMPARE(blurEd()->toolTip(), QStringLiteral("Weichzeichnen des Schattens"));
    QVERIFY(!smoothCheck()->isChecked());
    QCOMPARE(shadowColour()->BrushColor(), QColor(Qt::black));
    QCOMPARE(opacityEd()->Value(), 100);
    QCOMPARE(opacityEd()->MinValue(), 0);
    QCOMPARE(opacityEd()->MaxValue(), 100);
    QCOMPARE(blurEd()->Value(), 0);
    QCOMPARE(blurEd()->MinValue(), 0);
    QCOMPARE(blurEd()->MaxValue(), 50);

    const QRect panel(0, 0, 860, 129);
    for (QWidget* control : {static_cast<QWidget*>(smoothCheck()), static_cast<QWidget*>(shadowColour()),
                             static_cast<QWidget*>(opacityEd()), static_cast<QWidget*>(blurEd())}) {
        QVERIFY(control->isVisible());
        QVERIFY2(panel.contains(control->geometry()), qPrintable(control->objectName()));
        for (QWidget* other : MainForm->Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == control || !other->isVisible())
                continue;
            QVERIFY2(!control->geometry().intersects(other->geometry()),
                     qPrintable(control->objectName() + QStringLiteral(" overlaps ") + other->objectName()));
        }
    }
}

void TestDrawingControls::everyChangeRedrawsWithWhatItAsks()
{
    // A light picture of the view's size.
    QTemporaryDir folder;
    const QColor light(120, 170, 220);
    {
        ModalAnswer opened(
            chooseFile(writePicture(folder.filePath(QStringLiteral("hell.png")), {320, 200}, light)));
        QTest::mouseClick(MainForm->OpenBtn, Qt::LeftButton);
        QVERIFY(opened.Seen());
    }
    const QRgb picture = light.rgb();
    QCOMPARE(view().pixel(300, 190), picture);
    // A body from (60, 40) to (200, 120): its shadow, 4 pixels beside it,
    // shows alone at (203, 84); 4 pixels beyond it lies the picture.
    placeBubble(60, 40, 200, 120, 260, 180, QString());
    const QImage before = view();
    QCOMPARE(blends(before, picture), 0);
    QCOMPARE(before.pixel(203, 84), qRgb(0, 0, 0));
    QCOMPARE(before.pixel(210, 84), picture);
    QSignalSpy redrawn(MainForm, &TMainForm::Redrawn);

    clickControl(smoothCheck());
    QVERIFY(smoothCheck()->isChecked());
    QCOMPARE(redrawn.count(), 1);
    QVERIFY(blends(view(), picture) > 100);

    typeValue(opacityEd(), 50);
    QVERIFY(redrawn.count() >= 2);
    const QRgb faded = view().pixel(203, 84);
    // Half black, half the picture.
    QVERIFY(std::abs(qRed(faded) - light.red() / 2) <= 2);
    QVERIFY(std::abs(qGreen(faded) - light.green() / 2) <= 2);
    QVERIFY(std::abs(qBlue(faded) - light.blue() / 2) <= 2);

    const int beforeBlur = redrawn.count();
    typeValue(blurEd(), 8);
    QVERIFY(redrawn.count() > beforeBlur);
    const QRgb soft = view().pixel(210, 84);
    const QRgb grey = view().pixel(203, 84);
    QVERIFY(soft != picture);
    QVERIFY(qGray(soft) < qGray(picture));

    ModalAnswer reply([](QWidget* dialog) {
        auto* colours = qobject_cast<QColorDialog*>(dialog);
        if (colours == nullptr) {
            dialog->close();
            return;
        }
        colours->setCurrentColor(QColor(220, 0, 0));
        colours->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    const int beforeColour = redrawn.count();
    clickControl(shadowColour());
    QVERIFY(reply.Seen());
    QCOMPARE(shadowColour()->BrushColor(), QColor(220, 0, 0));
    QCOMPARE(redrawn.count(), beforeColour + 1);
    const QRgb red = view().pixel(203, 84);
    QVERIFY(qRed(red) > qRed(grey) + 20);
    QVERIFY(qGreen(red) <= qGreen(grey));

    // The saved picture is the view, smooth and soft as it shows.
    const QString saved = folder.filePath(QStringLiteral("weich.png"));
    {
        ModalAnswer reply(chooseFile(saved));
        QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
        QVERIFY(reply.Seen());
    }
    QVERIFY(QImage(saved).convertToFormat(QImage::Format_RGB32) == view());

    // Back to the defaults: the view is as it was, pixel for pixel.
    ModalAnswer black([](QWidget* dialog) {
        auto* colours = qobject_cast<QColorDialog*>(dialog);
        if (colours == nullptr) {
            dialog->close();
            return;
        }
        colours->setCurrentColor(Qt::black);
        colours->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    clickControl(shadowColour());
    QVERIFY(black.Seen());
    typeValue(blurEd(), 0);
    typeValue(opacityEd(), 100);
    clickControl(smoothCheck());
    QVERIFY(!smoothCheck()->isChecked());
    QVERIFY(view() == before);
}

// In the edit mode with a bubble selected the controls show its values and
// a change gives the selected bubble that value as its own, one step; the
// page's values wait and come back when nothing is selected.
void TestDrawingControls::withASelectionTheyGiveTheBubblesTheirValues()
{
    placeBubble(20, 20, 120, 80, 150, 110, QString());
    placeBubble(170, 100, 300, 180, 200, 60, QString());
    MainForm->EditModeCheck->click();
    click({70, 50});
    QCOMPARE(MainForm->Page().Selection().size(), std::size_t(1));
    const TBubbleId chosen = MainForm->Page().Selection().front();

    clickControl(smoothCheck());
    typeValue(blurEd(), 6);
    typeValue(opacityEd(), 40);
    const TBubbleStyle& style = MainForm->Page().Look(chosen).Style;
    QCOMPARE(style.Smooth, std::optional<bool>(true));
    QCOMPARE(style.ShadowBlur, std::optional<std::int32_t>(6));
    QVERIFY(style.ShadowColor.has_value());
    QCOMPARE(style.ShadowColor->alpha(), 102);
    // The other bubble has no values of its own.
    for (int i = 0; i < MainForm->Page().Count(); ++i) {
        if (MainForm->Page().IdAt(i) != chosen)
            QVERIFY(MainForm->Page().Look(MainForm->Page().IdAt(i)).Style.Empty());
    }

    // Nothing selected: the controls show the page's values again, and
    // selecting the bubble shows its own.
    MainForm->EditModeCheck->click();
    QVERIFY(!smoothCheck()->isChecked());
    QCOMPARE(blurEd()->Value(), 0);
    QCOMPARE(opacityEd()->Value(), 100);
    MainForm->EditModeCheck->click();
    click({70, 50});
    QVERIFY(smoothCheck()->isChecked());
    QCOMPARE(blurEd()->Value(), 6);
    QCOMPARE(opacityEd()->Value(), 40);
}

PLAUDERWOLKE_APP_TEST_MAIN(TestDrawingControls)
#include "test_drawing_controls.moc"
