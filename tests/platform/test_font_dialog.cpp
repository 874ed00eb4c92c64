// The font dialog's sample: the chosen text colour on a light field, also
// when the desktop's theme is dark.
#include "TFontDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>

class TestFontDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sampleStandsOnWhiteOnADarkDesktop_data();
    void sampleStandsOnWhiteOnADarkDesktop();

private:
    QPalette FBefore;
};

namespace {

// The line edit that shows the sample text: the one inside a group of the
// dialog that holds no check box.
QLineEdit* sampleOf(const QFontDialog& dialog)
{
    QLineEdit* found = nullptr;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (qobject_cast<QGroupBox*>(edit->parentWidget()) != nullptr) {
            if (found != nullptr)
                return nullptr; // not the one sample looked for
            found = edit;
        }
    }
    return found;
}

int near(const QImage& image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                < 60)
                ++count;
        }
    }
    return count;
}

} // namespace

void TestFontDialog::init()
{
    // A dark desktop: light text on dark fields and windows.
    FBefore = QApplication::palette();
    QPalette dark = FBefore;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    dark.setColor(QPalette::Button, QColor(50, 50, 50));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    QApplication::setPalette(dark);
}

void TestFontDialog::cleanup()
{
    QApplication::setPalette(FBefore);
}

void TestFontDialog::sampleStandsOnWhiteOnADarkDesktop_data()
{
    QTest::addColumn<QString>("typed"); // typed into the colour list; empty: the first colour
    QTest::addColumn<QColor>("colour");
    QTest::newRow("the first colour") << QString() << QColor(Qt::black);
    QTest::newRow("red") << QStringLiteral("Rot") << QColor(Qt::red);
    QTest::newRow("navy") << QStringLiteral("Marineblau") << QColor(0, 0, 128);
}

void TestFontDialog::sampleStandsOnWhiteOnADarkDesktop()
{
    QFETCH(QString, typed);
    QFETCH(QColor, colour);
    TFontDialog dialog;
    QFont large = dialog.currentFont();
    large.setPixelSize(28);
    large.setBold(true);
    dialog.setCurrentFont(large);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (!typed.isEmpty()) {
        dialog.ColorList()->setFocus();
        QTest::keyClicks(dialog.ColorList(), typed);
    }
    QCOMPARE(dialog.CurrentColor(), colour);

    QLineEdit* sample = sampleOf(dialog);
    QVERIFY(sample != nullptr);
    QVERIFY(!sample->text().isEmpty());
    const QImage shown = sample->grab().toImage();
    // The field, left of the centred text, is light.
    const QColor field = shown.pixelColor(6, shown.height() / 2);
    QVERIFY2(field.lightness() > 200, qPrintable(field.name()));
    // The text is there in its colour.
    const int ink = near(shown, colour);
    QVERIFY2(ink > 40, qPrintable(QString::number(ink)));
    dialog.reject();
}

QTEST_MAIN(TestFontDialog)
#include "test_font_dialog.moc"
