/*
 * Turns the arguments, program name excluded, into a TCommandLine in a single pass. The pass
 * returns at once on help, version or the first error. It skips Qt's own options with their values
 * and keeps at most one file name. A lone "--" ends option handling, so later arguments beginning
 * with a dash count as file names. The text functions supply the messages printed for each result.
 */
#include "CommandLine.h"

#include <QUrl>

namespace {

// Options of Qt's own that the application object takes out of the command
// line (with one dash or two); the first group takes a value.
const char* const QtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                          "style", "stylesheet", "display", "geometry",
                                          "qwindowgeometry", "qwindowicon", "qwindowtitle", "title",
                                          "session", "name", "qmljsdebugger"};
// These take no value; written with "=value" they are rejected as unknown.
const char* const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The option's name without its dashes and any "=value".
QString optionName(const QString& argument, bool& hasValue)
{
    // "--style=fusion" and "-style=fusion" both give "style" with hasValue true; "-style" gives
    // "style" with hasValue false.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    hasValue = equals >= 0;
    if (hasValue)
        name.truncate(equals);
    return name;
}

// Exact, case-sensitive comparison against each listed name.
template <std::size_t N>
bool listed(const char* const (&names)[N], const QString& name)
{
    for (const char* known : names) {
        if (name == QLatin1String(known))
            return true;
    }
    return false;
}

TCommandLine error(const QString& text)
{
    TCommandLine line;
    line.What = TCommandLine::Error;
    line.ErrorText = text;
    return line;
}

} // namespace

TCommandLine ParseCommandLine(const QStringList& Arguments)
{
    TCommandLine line;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < Arguments.size(); ++i) {
        const QString& argument = Arguments[i];
        // A lone "-" is one character long, so it is taken as a file name, not an option.
        const bool option = !optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
        // Only the first "--" ends the options; a later one is treated as a file name.
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (option) {
            if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
                return TCommandLine{TCommandLine::Help, QString(), QString()};
            if (argument == QLatin1String("-v") || argument == QLatin1String("--version"))
                return TCommandLine{TCommandLine::Version, QString(), QString()};
            bool hasValue = false;
            const QString name = optionName(argument, hasValue);
            if (listed(QtOptionsWithValue, name)) {
                // For ["-style", "fusion", "bild.jpg"], "-style" has no "=", so i steps to 1 and
                // "fusion" is skipped unchecked; "bild.jpg" becomes the file. A trailing "-style"
                // has no next argument and gives the missing-value error.
                if (!hasValue && ++i >= Arguments.size())
                    return error(QStringLiteral("Der Option „%1“ fehlt ihr Wert.").arg(argument));
                continue;
            }
            if (listed(QtFlags, name) && !hasValue)
                continue;
            return error(QStringLiteral("Unbekannte Option „%1“.").arg(argument));
        }
        // A second file name is an error, also after "--".
        if (!line.File.isEmpty())
            return error(QStringLiteral("Es kann nur eine Datei angegeben werden."));
        if (argument.isEmpty())
            return error(QStringLiteral("Der Dateiname ist leer."));
        const QUrl address(argument);
        line.File = address.isLocalFile() ? address.toLocalFile() : argument;
    }
    // With no file named, What stays Start and File stays empty.
    return line;
}

QString UsageText()
{
    return QStringLiteral("Aufruf: plauderwolke [OPTION] [DATEI]\n"
                          "„plauderwolke --help“ zeigt mehr.\n");
}

QString HelpText()
{
    return QStringLiteral(
        "Aufruf: plauderwolke [OPTION] [DATEI]\n"
        "Setzt Sprechblasen wie im Comic auf Fotos.\n"
        "\n"
        "DATEI ist ein Bild oder ein Plauderwolke-Projekt (*.plauderwolke); es wird\n"
        "beim Start geöffnet. Ohne DATEI beginnt das Programm mit einem schwarzen Bild.\n"
        "\n"
        "Optionen:\n"
        "  -h, --help     diese Hilfe zeigen und beenden\n"
        "  -v, --version  die Version zeigen und beenden\n"
        "  --             was folgt, ist ein Dateiname, auch wenn es mit „-“ beginnt\n"
        "\n"
        "Dazu die Optionen, die jedes Qt-Programm kennt, etwa -platform oder -style.\n");
}

QString VersionText()
{
    return QStringLiteral("NOR-VEL Foto-Plauderwolke %1\n").arg(QStringLiteral(PLAUDERWOLKE_VERSION));
}
