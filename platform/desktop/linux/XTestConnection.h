#pragma once
// The X connection of one synthetic input service, opened at its first use: a
// program at rest holds no connection it has not used. Its owner serialises
// the uses; it closes with its owner.

#include <QByteArray>

struct _XDisplay;

namespace xtestdisplay {

class Connection {
public:
    explicit Connection(QByteArray displayName);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // None when the display cannot be opened or has no XTest.
    _XDisplay *get();

private:
    const QByteArray m_displayName;
    bool m_opened = false;
    _XDisplay *m_display = nullptr;
};

} // namespace xtestdisplay
