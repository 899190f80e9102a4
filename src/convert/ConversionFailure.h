#pragma once

#include <QString>
#include <stdexcept>

// Why a conversion stopped, in words for the user. Everything it made is removed before the
// message reaches the caller.
class ConversionFailure : public std::runtime_error
{
public:
    explicit ConversionFailure(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};
