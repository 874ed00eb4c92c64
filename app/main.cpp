// NOR-VEL Foto-Plauderwolke: start-up.
#include "CommandLine.h"
#include "FirstFrame.h"
#include "MainUnit.h"
#include "TPaintBox.h"
#include "TPlauderwolkeApplication.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    // Read before the application object, which needs a display.
    QStringList arguments;
    // The arguments start at index 1, which skips the program name. decodeName converts them from
    // the local 8-bit encoding used for file names.
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const TCommandLine line = ParseCommandLine(arguments);
    // Help and version end the run with 0, and an argument error ends it with 2. Only Start goes
    // on to create the application.
    switch (line.What) {
    case TCommandLine::Help:
        std::fputs(HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    case TCommandLine::Version:
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return 0;
    case TCommandLine::Error:
        std::fprintf(stderr, "plauderwolke: %s\n%s", line.ErrorText.toLocal8Bit().constData(),
                     UsageText().toLocal8Bit().constData());
        return 2;
    case TCommandLine::Start:
        break;
    }

    TPlauderwolkeApplication Application(argc, argv);
    Application.Initialize();
    // The forms must exist before MainForm is used below.
    Application.CreateForms();
    // The start file is made absolute here, before it is handed to the window.
    if (!line.File.isEmpty())
        MainForm->OpenAtStart(QFileInfo(line.File).absoluteFilePath());
    // The start-up benchmark's measuring aid, queued after the start file.
    if (FirstFrameWanted())
        QMetaObject::invokeMethod(MainForm, [] { ReportFirstFrame(MainForm->PaintBox1); }, Qt::QueuedConnection);
    const int result = Application.Run();
    // The forms are destroyed only after the event loop has returned, and the loop's result is
    // what the program returns.
    Application.DestroyForms();
    return result;
}
