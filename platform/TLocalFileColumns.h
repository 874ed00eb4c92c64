#pragma once
// The file list of a file dialog with its sizes and dates written in the
// program's locale (QLocale()), not in the system's: Qt's file model words
// them after the system's locale only. Everything else is the file model's.
#include <QIdentityProxyModel>

class TLocalFileColumns : public QIdentityProxyModel {
    Q_OBJECT

public:
    explicit TLocalFileColumns(QObject* parent = nullptr);

    // The file model's columns.
    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
