#pragma once
// The settings page's "Permissions" section over a PermissionsSectionModel:
// the missing-permission banner and the four cards. Re-reads the statuses
// when shown and whenever the application becomes active; the cards are made
// again only when what they say has changed.

#include <QStringList>
#include <QWidget>

class PermissionsSectionModel;
class QVBoxLayout;

class PermissionsSectionAppView : public QWidget {
    Q_OBJECT
public:
    // The view owns the model.
    explicit PermissionsSectionAppView(PermissionsSectionModel *model, QWidget *parent = nullptr);
    PermissionsSectionModel &model() { return *m_model; }
    QWidget *banner() const { return m_banner; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    PermissionsSectionModel *m_model;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_banner = nullptr;
    // What the shown banner and cards say; a refresh that changes none of it keeps them.
    QStringList m_shown;
};
