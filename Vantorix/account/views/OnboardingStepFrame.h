#pragma once
// The frame every onboarding step uses: "STEP n", the icon tile, the title,
// the detail and, 28 points lower, the step's own controls.

#include <QWidget>

class QLabel;
class QVBoxLayout;

class OnboardingStepFrame : public QWidget {
    Q_OBJECT
public:
    OnboardingStepFrame(int number, const QString &icon, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void setDetail(const QString &detail);
    void setIcon(const QString &icon);
    QVBoxLayout *content() const { return m_content; }
    QString title() const;
    QString detail() const;

private:
    class IconTile;
    IconTile *m_tile = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
    QVBoxLayout *m_content = nullptr;
};
