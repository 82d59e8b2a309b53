#pragma once
// The microphone and paste steps over a PermissionStepModel: the granted line
// and Continue once the permission is there, else the way to grant it.

#include <QWidget>

class PermissionStepModel;
class OnboardingStepFrame;
class GlassButton;
class QLabel;

class OnboardingPermissionStepView : public QWidget {
    Q_OBJECT
public:
    // The view owns the model.
    OnboardingPermissionStepView(PermissionStepModel *model, QWidget *parent = nullptr);
    PermissionStepModel &model() { return *m_model; }
    GlassButton *primaryButton() const { return m_primary; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    PermissionStepModel *m_model;
    OnboardingStepFrame *m_frame = nullptr;
    QWidget *m_granted = nullptr;
    QLabel *m_explanation = nullptr;
    GlassButton *m_primary = nullptr;
    GlassButton *m_notNow = nullptr;
};
