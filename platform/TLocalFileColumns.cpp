/*
 * Rewrites only the display text of the size and date columns through the default QLocale. Every
 * other role, column, source model and invalid index passes through to the identity proxy
 * unchanged.
 */
#include "TLocalFileColumns.h"

#include <QFileSystemModel>
#include <QLocale>

TLocalFileColumns::TLocalFileColumns(QObject* parent) : QIdentityProxyModel(parent)
{
}

QVariant TLocalFileColumns::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr || role != Qt::DisplayRole
        || (index.column() != SizeColumn && index.column() != DateColumn))
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (!source.isValid())
        return QIdentityProxyModel::data(index, role);
    if (index.column() == SizeColumn) {
        // Folders show no size.
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        // The locale picks the unit and separator; 1024 bytes reads as 1,00 KiB under a German
        // locale.
        return QLocale().formattedDataSize(files->size(source));
    }
    const QDateTime modified = files->lastModified(source);
    // With no known time, the entry keeps the model's own text.
    if (!modified.isValid())
        return QIdentityProxyModel::data(index, role);
    return QLocale().toString(modified, QLocale::ShortFormat);
}
