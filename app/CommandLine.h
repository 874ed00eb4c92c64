#pragma once
// The command line: at most one file to open at start (a picture or a
// project), --help and --version, and the options that Qt itself takes.
// Read before the application object exists, so that help and errors need
// no display.
#include <QString>
#include <QStringList>

struct TCommandLine {
    enum Kind {
        Start,    // start the program, with File when one was named
        Help,     // print HelpText() and end
        Version,  // print VersionText() and end
        Error,    // print ErrorText and UsageText() on standard error, end with 2
    };
    Kind What = Start;
    QString File;       // as given; a file: address becomes its path
    QString ErrorText;  // German, one line
};

// The arguments without the program's name.
TCommandLine ParseCommandLine(const QStringList& Arguments);

QString UsageText();
QString HelpText();
QString VersionText();
