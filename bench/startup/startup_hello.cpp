// The baseline of the start-up benchmark: a Qt Widgets hello world, a main
// window of the program's size with a label, which reports its first frame as
// the program does (FirstFrame.h).
#include "FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    auto* label = new QLabel(QStringLiteral("Hallo Welt"), &window);
    window.setCentralWidget(label);
    window.resize(870, 640);
    QMetaObject::invokeMethod(&window, [label] { ReportFirstFrame(label); }, Qt::QueuedConnection);
    window.show();
    return application.exec();
}
