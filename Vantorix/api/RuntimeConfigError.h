#pragma once
// A failed fetch of the runtime configuration (domain "RuntimeConfigManager").

#include <QString>
#include <exception>

class RuntimeConfigError : public std::exception {
public:
    RuntimeConfigError(int code, const QString &description)
        : m_code(code), m_description(description), m_what(description.toUtf8())
    {}

    QString domain() const { return QStringLiteral("RuntimeConfigManager"); }
    int code() const { return m_code; } // -1 bad address, -2 not HTTP, else the status
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    QString m_description;
    QByteArray m_what;
};
