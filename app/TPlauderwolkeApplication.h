#pragma once
// The application object: German user interface, font stand-ins, the three
// forms of the program, and the handler for errors that escape an event
// handler.
#include <QApplication>

class QTranslator;

class TPlauderwolkeApplication : public QApplication {
    Q_OBJECT

public:
    TPlauderwolkeApplication(int& argc, char** argv);
    ~TPlauderwolkeApplication() override;

    // Title, German translation and locale, Qt's own dialogs, no settings
    // files, font substitutions.
    void Initialize();
    // Points Qt's settings (which its dialogs keep) where nothing can be
    // read or written.
    static void KeepNoSettings();
    // MainForm, the main window; TextForm and AboutBox are made when first
    // shown.
    void CreateForms();
    // Destroys the forms (last made first) and clears their variables.
    void DestroyForms();
    // Shows the main window and runs the message loop until it closes.
    int Run();

    // Shows the message of an error that escaped an event handler.
    void ShowException(const QString& Message);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QTranslator* FTranslator = nullptr;
    bool FShowingException = false;
};
