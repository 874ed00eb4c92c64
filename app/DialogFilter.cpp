#include "DialogFilter.h"

#include <QRegularExpression>

QStringList NameFiltersFromDialogFilter(const QString& filter)
{
    QStringList nameFilters;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patternText = i + 1 < parts.size() ? parts[i + 1] : QString();
        if (description.isEmpty() && patternText.trimmed().isEmpty())
            continue;
        // A description that already names its patterns in parentheses gets
        // them from the pattern part instead, so they are not shown twice.
        static const QRegularExpression trailingGroup(QStringLiteral("\\s*\\([^()]*\\)$"));
        description.remove(trailingGroup);
        QStringList patterns;
        for (const QString& pattern : patternText.split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (trimmed.isEmpty())
                continue;
            // "*.*" means every file, also those without an extension.
            patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        if (description.isEmpty())
            description = patterns.join(u' ');
        nameFilters << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return nameFilters;
}
