#pragma once
// The open and save dialogs: Qt's own file dialog (never the desktop's, so it
// is German and the same on every desktop), reused for every showing:
// - every showing starts with the file-name field focused and its text
//   selected whole, so a typed name replaces the one typed before;
// - when the dialog closes, every popup of it closes too, the completion's
//   list included, and that list stays closed until the next showing: it
//   would otherwise appear over the main window once a folder's contents
//   arrive, and take the next click;
// - sizes and dates in the file list are written in the program's locale;
// - a name rule, where one is set, completes the typed name before the
//   dialog takes it (and asks whether an existing file may be replaced);
// - a typed folder's name opens the folder and empties the name field;
// - a name longer than its folder allows is taken, so that the attempt to
//   write the file reports why it fails (Qt's dialog refuses it silently).
#include <QFileDialog>

#include <functional>

class QAbstractItemView;
class QLineEdit;
class QPushButton;

class TFileDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit TFileDialog(QWidget* parent = nullptr);

    // The file-name field, null if this Qt has none by that name.
    QLineEdit* FileNameEdit() const;
    // The list of the name completion, null when there is none.
    QAbstractItemView* CompletionList() const;

    // The name the dialog takes for a typed name and the chosen filter.
    using TNameRule = std::function<QString(const QString& name, const QString& filter)>;
    void SetNameRule(TNameRule rule) { FNameRule = std::move(rule); }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClosePopups();
    // The Open or Save button, null if this Qt has none.
    QPushButton* AcceptButton() const;
    // Whether the name field names one file that does not exist and whose
    // name is longer than its folder allows.
    bool TypedNameTooLong() const;

    TNameRule FNameRule;
};
