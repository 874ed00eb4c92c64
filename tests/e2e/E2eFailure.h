#pragma once
// A check or an action of the end-to-end run that did not succeed.
#include <QString>

#include <stdexcept>

class E2eFailure : public std::runtime_error {
public:
    explicit E2eFailure(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};
