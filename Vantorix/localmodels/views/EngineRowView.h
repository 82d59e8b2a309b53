#pragma once
// One engine's card in the benchmark window.

#include "localmodels/ASREngine.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QHBoxLayout;
class VoiceOptimizationController;

class EngineRowView : public QWidget {
    Q_OBJECT
public:
    EngineRowView(VoiceOptimizationController &controller, ASREngine engine, QWidget *parent = nullptr);

    void refresh();
    const ASREngine &engine() const { return m_engine; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *coldWarmButton() const { return m_coldWarm; }
    bool showsSpinner() const;
    bool showsAvailableDot() const { return m_available; }
    QString noteText() const;
    QString lineText() const; // the transcript or failure shown, empty when none
    QStringList meterTexts() const; // "label: value" per meter

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VoiceOptimizationController &m_c;
    ASREngine m_engine;
    bool m_available = false;
    QWidget *m_dot = nullptr;
    QLabel *m_note = nullptr;
    QProgressBar *m_spinner = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_coldWarm = nullptr;
    QHBoxLayout *m_meters = nullptr;
    QLabel *m_residentNote = nullptr;
    QLabel *m_line = nullptr;
    QStringList m_meterTexts;
};
