#include "TPlauderwolkeApplication.h"

#include "AboutBoxUnit.h"
#include "MainUnit.h"
#include "ResourcePngReader.h"
#include "SystemMessageBox.h"
#include "TextFUnit.h"

#include <QDate>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

#include <cstdio>
#include <exception>

TPlauderwolkeApplication::TPlauderwolkeApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The low-level routines' rare failures are told in a message box.
    platform::UseSystemMessageBox();
}

TPlauderwolkeApplication::~TPlauderwolkeApplication()
{
    DestroyForms();
}

void TPlauderwolkeApplication::Initialize()
{
    // The title, which message boxes without a caption of their own show. It
    // is the application's name, not a display name of its own: Qt would add
    // a display name to every window's caption.
    setApplicationName(QStringLiteral("Plauderwolke"));
    // Before the first icon, which would otherwise load every image plugin.
    UseResourcePngReader();
    setWindowIcon(QIcon(QStringLiteral(":/plauderwolke/plauderwolke.png")));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Qt's own dialogs everywhere, never the desktop's: they speak German and
    // look as the program expects on every desktop.
    setAttribute(Qt::AA_DontUseNativeDialogs, true);
    KeepNoSettings();
    if (FTranslator == nullptr) {
        FTranslator = new QTranslator(this);
        if (FTranslator->load(QStringLiteral("qtbase_de"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            installTranslator(FTranslator);
    }

    // The program names Windows fonts; these are their nearest installed
    // relatives.
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitution(QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"));
}

void TPlauderwolkeApplication::KeepNoSettings()
{
    // Nothing is kept between runs. Qt's file and colour dialogs read and
    // write their history, last folder and custom colours through QSettings
    // ("QtProject"); its settings files are looked for in a folder below a
    // device file, which can neither be read nor made, by anyone.
#ifdef Q_OS_UNIX
    const QString nowhere = QStringLiteral("/dev/null/plauderwolke-keeps-no-settings");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
    }
#endif
}

void TPlauderwolkeApplication::CreateForms()
{
    // The dialogs belong to the main window, so the desktop keeps them above
    // it and gives it back the focus when they close. They are made when
    // first shown; the About dialog shows the year of this day.
    MainForm = new TMainForm();
    TextForm.SetMaker([] { return new TTextForm(MainForm); });
    AboutBox.SetMaker([startDay = QDate::currentDate()] { return new TAboutBox(MainForm, startDay); });
}

void TPlauderwolkeApplication::DestroyForms()
{
    AboutBox.Destroy();
    AboutBox.SetMaker(nullptr);
    TextForm.Destroy();
    TextForm.SetMaker(nullptr);
    delete MainForm;
    MainForm = nullptr;
}

int TPlauderwolkeApplication::Run()
{
    MainForm->show();
    return exec();
}

void TPlauderwolkeApplication::ShowException(const QString& Message)
{
    // An error while its message is up (a paint that fails again behind the
    // box) goes to standard error instead of piling up boxes.
    if (FShowingException) {
        std::fprintf(stderr, "%s\n", qPrintable(Message));
        return;
    }
    FShowingException = true;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Plauderwolke"), Message, QMessageBox::Ok,
                    activeWindow());
    box.exec();
    FShowingException = false;
}

bool TPlauderwolkeApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unbekannter Fehler."));
    }
    return false;
}
