#include "TFileDialog.h"

#include "TLocalFileColumns.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <unistd.h>

namespace {

// Whether the widget is the dialog or lies inside it, across window borders
// (a popup is a window of its own whose parent may be inside the dialog).
bool belongsTo(const QWidget* widget, const QWidget* dialog)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == dialog)
            return true;
    }
    return false;
}

// Whether the file's name is longer than its folder's file system allows
// (counted in bytes, as the file system counts). False when the folder's
// limit is unknown, as for a folder that does not exist.
bool longerThanItsFolderAllows(const QString& path)
{
    const QFileInfo file(path);
    const long limit = pathconf(QFile::encodeName(file.path()).constData(), _PC_NAME_MAX);
    return limit >= 0 && QFile::encodeName(file.fileName()).size() > limit;
}

} // namespace

TFileDialog::TFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setProxyModel(new TLocalFileColumns(this));
}

QLineEdit* TFileDialog::FileNameEdit() const
{
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QAbstractItemView* TFileDialog::CompletionList() const
{
    const QLineEdit* edit = FileNameEdit();
    if (edit == nullptr || edit->completer() == nullptr)
        return nullptr;
    return edit->completer()->popup();
}

void TFileDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    // The button is made anew whenever the accept mode is set.
    if (QPushButton* button = AcceptButton()) {
        button->installEventFilter(this);
        if (!button->isEnabled() && TypedNameTooLong())
            button->setEnabled(true);
    }
    QLineEdit* edit = FileNameEdit();
    if (edit == nullptr)
        return;
    // The name of the last showing, selected whole: typing replaces it.
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
    if (QCompleter* completer = edit->completer())
        completer->setWidget(edit);
}

void TFileDialog::hideEvent(QHideEvent* event)
{
    ClosePopups();
    QFileDialog::hideEvent(event);
}

void TFileDialog::ClosePopups()
{
    if (QLineEdit* edit = FileNameEdit(); edit != nullptr && edit->completer() != nullptr) {
        QCompleter* completer = edit->completer();
        completer->popup()->hide();
        // Without its field the completion cannot open its list again, not
        // even when a folder that was asked for while typing arrives later.
        // The field takes the completion back when it gets the focus.
        completer->setWidget(nullptr);
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->windowType() != Qt::Popup || !window->isVisible())
            continue;
        if (belongsTo(window, this) || belongsTo(window->focusProxy(), this))
            window->hide();
    }
}

QPushButton* TFileDialog::AcceptButton() const
{
    const auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (buttons == nullptr)
        return nullptr;
    return buttons->button(acceptMode() == AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
}

bool TFileDialog::TypedNameTooLong() const
{
    const QLineEdit* edit = FileNameEdit();
    if (fileMode() != AnyFile || edit == nullptr || edit->text().isEmpty())
        return false;
    const QStringList files = selectedFiles();
    return files.size() == 1 && !QFileInfo::exists(files.first()) && longerThanItsFolderAllows(files.first());
}

bool TFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's dialog greys its accept button for a name longer than the folder
    // allows, and its accept does nothing then: the dialog would stay open
    // without a word. The name is taken instead; writing the file then tells
    // the user why it failed.
    if (event->type() == QEvent::EnabledChange && watched == AcceptButton()) {
        auto* button = static_cast<QPushButton*>(watched);
        if (!button->isEnabled() && TypedNameTooLong())
            button->setEnabled(true);
    }
    return QFileDialog::eventFilter(watched, event);
}

void TFileDialog::accept()
{
    QLineEdit* edit = FileNameEdit();
    if (edit != nullptr && !edit->text().isEmpty()) {
        const QString typed = edit->text();
        const QFileInfo typedPath(QDir(directory()).filePath(typed));
        if (typedPath.isDir()) {
            // A folder's name opens the folder, and the field is emptied
            // for the name of a file in it: Qt's dialog would leave the
            // folder's name there, to have the next typed name added to it,
            // and would save under a folder's name that ends in a slash as
            // a hidden file inside it, named by the default suffix.
            setDirectory(typedPath.absoluteFilePath());
            edit->clear();
            return;
        }
        if (FNameRule) {
            const QString name = FNameRule(typed, selectedNameFilter());
            if (name != typed)
                edit->setText(name);
        }
    }
    if (TypedNameTooLong()) {
        // Taken as it is (see eventFilter).
        const QStringList files = selectedFiles();
        const QUrl file = QUrl::fromLocalFile(files.first());
        emit urlsSelected({file});
        emit filesSelected(files);
        emit urlSelected(file);
        emit fileSelected(files.first());
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}
