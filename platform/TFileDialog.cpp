#include "TFileDialog.h"

#include "TLocalFileColumns.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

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

void TFileDialog::accept()
{
    QLineEdit* edit = FileNameEdit();
    if (FNameRule && edit != nullptr && !edit->text().isEmpty()) {
        const QString typed = edit->text();
        // A folder's name opens the folder, as it always does.
        if (!QFileInfo(QDir(directory()).filePath(typed)).isDir()) {
            const QString name = FNameRule(typed, selectedNameFilter());
            if (name != typed)
                edit->setText(name);
        }
    }
    QFileDialog::accept();
}
