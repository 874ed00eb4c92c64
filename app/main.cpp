// Placeholder start-up until the main window exists.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Plauderwolke"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("NOR-VEL Foto-Plauderwolke 1.0"));
    window.resize(870, 640);
    window.show();
    return app.exec();
}
