#pragma once

#include <QString>

#include <stdexcept>

// Raised by the record readers when a trading-server message does not have the
// shape it must have (a member of the wrong JSON type, a required member
// missing, text that is not JSON). The dispatcher catches it, logs the message
// and still acknowledges it; nothing of the message is applied.
class WireFormatError : public std::runtime_error
{
public:
    explicit WireFormatError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}

    QString message() const { return QString::fromUtf8(what()); }
};
