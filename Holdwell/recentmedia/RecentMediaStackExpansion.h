#pragma once
// How the shelf's stack is expanded: how many tiles the user revealed by
// scrolling or pushing at the screen's corner (0: the new copies only), and
// whether the user hid the shelf. Owned by the queue. GUI thread only.

#include <QObject>

class RecentMediaStackExpansion : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revealCount READ revealCount NOTIFY revealCountChanged)
    Q_PROPERTY(bool isHidden READ isHidden NOTIFY isHiddenChanged)

public:
    using QObject::QObject;
    int revealCount() const { return m_revealCount; }
    bool isHidden() const { return m_hidden; }
    // Each announces a change only when the value changes.
    void setRevealCount(int count);
    void setHidden(bool hidden);

Q_SIGNALS:
    void revealCountChanged();
    void isHiddenChanged();

private:
    int m_revealCount = 0;
    bool m_hidden = false;
};
