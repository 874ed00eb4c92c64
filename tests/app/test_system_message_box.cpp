// In the program, the low-level routines' messages appear in an ownerless
// message box: here the record array's message when memory runs out.
#include "AppTestMain.h"
#include "ModalAnswer.h"

#include "Allocation.h"
#include "TDynaArray.h"

#include <QMessageBox>
#include <QTest>

class TestSystemMessageBox : public QObject {
    Q_OBJECT

private slots:
    // Lifts the allocation failure even when the test stops early, so later tests allocate
    // normally.
    void cleanup() { platform::SetAllocationFailure({}); }

    void recordArrayThatCannotGrowTellsItInAMessageBox()
    {
        QString text, caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool owned = true;
        ModalAnswer answer([&](QWidget* dialog) {
            // Fields are read only from a message box, but any dialog is closed so none stays
            // open.
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (box != nullptr) {
                text = box->text();
                caption = box->windowTitle();
                icon = box->icon();
                owned = box->parentWidget() != nullptr;
            }
            dialog->close();
        });
        platform::SetAllocationFailure([](std::size_t) { return true; });
        // With every allocation failing, Add returns null and reports through the message box.
        TDynaArray array(28, nullptr);
        QCOMPARE(array.Add(), nullptr);
        QVERIFY(answer.Seen());
        // 2800 is a hundred times the 28 given to the constructor.
        QCOMPARE(text, QStringLiteral("Error while trying to allocate 2800 bytes of RAM. Not enough memory."));
        QCOMPARE(caption, QStringLiteral("Plauderwolke"));
        QCOMPARE(icon, QMessageBox::Critical);
        // Without a parent widget, the box belongs to no window.
        QVERIFY(!owned);
    }
};

PLAUDERWOLKE_APP_TEST_MAIN(TestSystemMessageBox)
#include "test_system_message_box.moc"
