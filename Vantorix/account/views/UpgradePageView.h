#pragma once
// The desktop window's "Upgrade" page over an UpgradePageModel: the plan card
// with today's usage, and for a free account the Pro and Business offer with
// its prices and the checkout button; for a Pro account the billing button.
// Escape goes back; Return starts the checkout on the free page.

#include <QWidget>

class UpgradePageModel;
class QVBoxLayout;

class UpgradePageView : public QWidget {
    Q_OBJECT
public:
    explicit UpgradePageView(UpgradePageModel &model, QWidget *parent = nullptr);
    // Texts on the page, in order (for tests and accessibility checks).
    QStringList texts() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();

    UpgradePageModel &m_model;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_layout = nullptr;
};
