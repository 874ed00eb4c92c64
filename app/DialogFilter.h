#pragma once
// The file dialogs' filter text in the image library's notation
// ("description|pattern;pattern|…") as Qt name filters
// ("description (pattern pattern)").
#include <QString>
#include <QStringList>

QStringList NameFiltersFromDialogFilter(const QString& filter);
