#pragma once
// The benchmark window's content: the header with the status line and the
// program's memory, the controls (record a sample, run all engines three
// ways) and one card per engine with its buttons, meters and text.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class VoiceOptimizationController;
class EngineRowView;

class VoiceOptimizationView : public QWidget {
    Q_OBJECT
public:
    explicit VoiceOptimizationView(VoiceOptimizationController &controller, QWidget *parent = nullptr);

    QPushButton *recordButton() const { return m_record; }
    QPushButton *sequentialButton() const { return m_sequential; }
    QPushButton *coldWarmAllButton() const { return m_coldWarmAll; }
    QPushButton *concurrentButton() const { return m_concurrent; }
    QLabel *statusLabel() const { return m_status; }
    bool showsSampleReady() const;
    EngineRowView *row(const QString &rawValue) const;

private:
    void refresh();

    VoiceOptimizationController &m_c;
    QLabel *m_status = nullptr;
    QLabel *m_ram = nullptr;
    QPushButton *m_record = nullptr;
    QLabel *m_sampleReady = nullptr;
    QPushButton *m_sequential = nullptr;
    QPushButton *m_coldWarmAll = nullptr;
    QPushButton *m_concurrent = nullptr;
    QList<EngineRowView *> m_rows;
};
