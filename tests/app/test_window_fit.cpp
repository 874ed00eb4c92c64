// The main window and the dialogs fit the screen they open on, at any scale
// factor: with frame and title inside the screen's available area. The test
// runs twice: on a large screen, where the main window measures 870 × 640
// with its frame, and on the same screen at twice the scale, where that is
// larger than the screen.
#include "AppTestMain.h"
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "TBitBtnXP.h"
#include "TPaintBox.h"
#include "TShape.h"

#include <QDebug>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>

#include <functional>

namespace {

QString describe(const QRect& frame, const QRect& area)
{
    return QDebug::toString(frame) + QStringLiteral(" on ") + QDebug::toString(area);
}

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT

private slots:
    void init() { application()->CreateForms(); }
    void cleanup() { application()->DestroyForms(); }

    void mainWindowFitsTheScreen();
    void dialogsFitTheScreen_data();
    void dialogsFitTheScreen();
};

void TestWindowFit::mainWindowFitsTheScreen()
{
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    const QRect area = MainForm->screen()->availableGeometry();
    const QRect frame = MainForm->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(describe(frame, area)));
    // 870 × 640 with the frame where that fits, else as much as the screen
    // has; centred.
    QCOMPARE(frame.size(), QSize(870, 640).boundedTo(area.size()));
    const QPoint offset = frame.center() - area.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1, qPrintable(describe(frame, area)));

    // The panel keeps its height and its buttons their places; the view
    // below it has the rest of the window.
    QCOMPARE(MainForm->Panel1->height(), 129);
    QCOMPARE(MainForm->OpenBtn->geometry(), QRect(8, 8, 121, 33));
    QCOMPARE(MainForm->HelpBtn->geometry(), QRect(712, 8, 129, 33));
    QCOMPARE(MainForm->StatusBar1->height(), 19);
    const QWidget* client = MainForm->centralWidget();
    QCOMPARE(MainForm->ScrollBox1->geometry(),
             QRect(0, 129, client->width(), client->height() - 129));
    QVERIFY(MainForm->ScrollBox1->height() > 0);
}

void TestWindowFit::dialogsFitTheScreen_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Bild öffnen") << QStringLiteral("OpenDialog1");
    QTest::newRow("Bild speichern") << QStringLiteral("SaveDialog1");
    QTest::newRow("Projekt öffnen") << QStringLiteral("ProjectOpenDialog");
    QTest::newRow("Projekt speichern") << QStringLiteral("ProjectSaveDialog");
    QTest::newRow("Farbe") << QStringLiteral("ColorDialog1");
    QTest::newRow("Schriftart") << QStringLiteral("FontDialog1");
    QTest::newRow("Über das Programm") << QStringLiteral("AboutBox");
    QTest::newRow("Hilfe") << QString();
    QTest::newRow("Text eingeben") << QStringLiteral("TextForm");
}

void TestWindowFit::dialogsFitTheScreen()
{
    QFETCH(QString, name);
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    QTRY_COMPARE(MainForm->PaintBox1->size(), QSize(320, 200));

    QRect frame;
    QRect area;
    QString shownName;
    ModalAnswer reply([&](QWidget* dialog) {
        frame = dialog->frameGeometry();
        area = dialog->screen()->availableGeometry();
        shownName = dialog->objectName();
        dialog->close();
    });
    const std::pair<const char*, QWidget*> buttons[] = {
        {"OpenDialog1", MainForm->OpenBtn},   {"SaveDialog1", MainForm->SaveBtn},
        {"ColorDialog1", MainForm->Shape1},   {"FontDialog1", MainForm->FontBtn},
        {"ProjectOpenDialog", MainForm->ProjectOpenBtn}, {"ProjectSaveDialog", MainForm->ProjectSaveBtn},
        {"AboutBox", MainForm->AboutBtn},     {"", MainForm->HelpBtn}};
    bool clicked = false;
    for (const auto& [dialog, button] : buttons) {
        if (name == QLatin1String(dialog)) {
            QTest::mouseClick(button, Qt::LeftButton);
            clicked = true;
        }
    }
    if (!clicked) {
        // A bubble placed with the mouse asks for its text.
        TPaintBox* view = MainForm->PaintBox1;
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(60, 50));
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(200, 70));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(200, 70));
    }
    QTRY_VERIFY(reply.Seen());
    QCOMPARE(shownName, name);
    QVERIFY2(area.contains(frame), qPrintable(describe(frame, area)));
}

PLAUDERWOLKE_APP_TEST_MAIN(TestWindowFit)
#include "test_window_fit.moc"
