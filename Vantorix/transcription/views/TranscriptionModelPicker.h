#pragma once
// The transcription model picker: a menu of every model and a slider of a few
// named stops, each standing for one model. The model decides everything; the
// widget only paints it and forwards the pointer.

#include "transcription/TranscriptionModel.h"
#include "transcription/TranscriptionServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPair>
#include <QString>
#include <QWidget>

using ModelStop = QPair<QString, QString>; // (label, code)

namespace pickergeometry {
inline constexpr double kInset = 22.0;
inline constexpr double kSliderHeight = 44.0;
inline constexpr double kLabelRowHeight = 18.0;
double trackLength(double width);
double stopX(int index, int count, double width);
// The stop a pointer at x selects: rounded to the nearest stop, clamped.
int indexForPosition(double x, double width, int count);
}

class TranscriptionModelPickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY selectionChanged)
public:
    explicit TranscriptionModelPickerModel(const TranscriptionServices &services, QObject *parent = nullptr);

    // Shared with the status menu's model submenu.
    static QList<ModelStop> defaultStops(const UserDefaults &settings);
    static void selectModel(UserDefaults &settings, const QString &code);
    static QList<TranscriptionModel> mergedModels(const QList<TranscriptionModel> &models,
                                                  const UserDefaults &settings);

    const TranscriptionServices &services() const { return m_s; }

    QString selection() const { return m_selection; }
    void setSelection(const QString &code);
    QList<TranscriptionModel> models() const { return m_models; }
    void setModels(const QList<TranscriptionModel> &models);
    QList<ModelStop> stops() const { return m_stops; }
    void reloadStops();

    struct MenuEntry {
        QString code;
        QString title;
        bool checked;
    };
    QList<MenuEntry> menuEntries() const;
    QString menuLabel() const;
    int selectedStopIndex() const; // -1 when the selection is not a stop
    QString accessibilityValue() const; // the stop's label or "Custom selection"

    // User actions; each sets the selection and then stores it as the user's choice.
    void choose(const QString &code);
    void chooseStop(int index);
    void dragTo(double x, double width);
    void increment();
    void decrement();

    bool addingModel() const { return m_addingModel; }
    void setAddingModel(bool adding);

Q_SIGNALS:
    void selectionChanged(const QString &code);
    void changed();
    void addingModelChanged(bool adding);

private:
    TranscriptionServices m_s;
    QString m_selection;
    QList<TranscriptionModel> m_models;
    QList<ModelStop> m_stops;
    bool m_addingModel = false;
};

class TranscriptionModelPickerWidget : public QWidget {
    Q_OBJECT
public:
    explicit TranscriptionModelPickerWidget(TranscriptionModelPickerModel *model, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;

private:
    QRectF sliderRect() const;
    void rebuildMenu();
    void presentAddSheet();
    TranscriptionModelPickerModel *m_model;
    class QToolButton *m_menuButton;
    class QNetworkAccessManager *m_network = nullptr;
    QPointer<QWidget> m_sheet;
};
