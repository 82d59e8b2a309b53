#include "transcription/views/TranscriptionModelPicker.h"
#include "transcription/views/AddOpenRouterModelView.h"
#include "transcription/OpenRouterCustomModels.h"
#include "transcription/TranscriptionModelCatalog.h"

#include "api/APISettings.h"
#include "api/NetworkAccess.h"

#include "platform/NotificationCenter.h"
#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include "platform/UserDefaults.h"
#include <algorithm>
#include <climits>
#include <cmath>

namespace pickergeometry {

double trackLength(double width)
{
    return std::max(1.0, width - 2 * kInset);
}

double stopX(int index, int count, double width)
{
    if (count < 2)
        return kInset;
    return kInset + trackLength(width) * index / double(count - 1);
}

int indexForPosition(double x, double width, int count)
{
    if (count < 1)
        return -1;
    const double p = (x - kInset) / trackLength(width);
    const int i = int(std::lround(p * (count - 1))); // halves away from zero
    return std::clamp(i, 0, count - 1);
}

} // namespace pickergeometry

TranscriptionModelPickerModel::TranscriptionModelPickerModel(const TranscriptionServices &services, QObject *parent)
    : QObject(parent), m_s(services), m_stops(defaultStops(services.settings))
{
    // The menu lists the saved custom models, so every save of that list redraws it.
    m_s.notifications.observe(OpenRouterCustomModels::didChangeNotification, this, [this] { Q_EMIT changed(); });
}

QList<ModelStop> TranscriptionModelPickerModel::defaultStops(const UserDefaults &settings)
{
    QList<TranscriptionModel> withStops;
    for (const auto &m : TranscriptionModel::loadCachedCatalog(settings))
        if (m.stop)
            withStops.append(m);
    std::stable_sort(withStops.begin(), withStops.end(), [](const TranscriptionModel &a, const TranscriptionModel &b) {
        return a.stopOrder.value_or(LLONG_MAX) < b.stopOrder.value_or(LLONG_MAX);
    });
    QList<ModelStop> stops;
    for (const auto &m : withStops)
        stops.append({*m.stop, m.code});
    if (stops.size() < 2)
        return {{"Groq", "groq-whisper-v3-turbo"},
                {"GPT", "gpt-transcribe"},
                {"Qwen", "vx-qwen3-asr-fast"},
                {"MAI", "microsoft/mai-transcribe-2"}};
    return stops;
}

void TranscriptionModelPickerModel::selectModel(UserDefaults &settings, const QString &code)
{
    UserDefaults &d = settings;
    d.setString(apisettings::kSelectedModel.name, code);
    d.setBool(apisettings::kUserOverrodeSelectedModel.name, true);
}

QList<TranscriptionModel> TranscriptionModelPickerModel::mergedModels(const QList<TranscriptionModel> &models,
                                                                      const UserDefaults &settings)
{
    QList<TranscriptionModel> out = models;
    QSet<QString> codes;
    for (const auto &m : out)
        codes.insert(m.code);
    for (const auto &m : TranscriptionModel::loadCachedCatalog(settings))
        if (m.stop && !codes.contains(m.code)) {
            codes.insert(m.code);
            out.append(m);
        }
    return mergeCustomOpenRouterModels(out, settings);
}

void TranscriptionModelPickerModel::setSelection(const QString &code)
{
    if (code == m_selection)
        return;
    m_selection = code;
    Q_EMIT selectionChanged(code);
    Q_EMIT changed();
}

void TranscriptionModelPickerModel::setModels(const QList<TranscriptionModel> &models)
{
    m_models = models;
    Q_EMIT changed();
}

void TranscriptionModelPickerModel::reloadStops()
{
    m_stops = defaultStops(m_s.settings);
    Q_EMIT changed();
}

QList<TranscriptionModelPickerModel::MenuEntry> TranscriptionModelPickerModel::menuEntries() const
{
    QList<MenuEntry> out;
    for (const auto &m : mergedModels(m_models, m_s.settings))
        out.append({m.code, m.shortLabel(), m.code == m_selection});
    return out;
}

QString TranscriptionModelPickerModel::menuLabel() const
{
    for (const auto &m : mergedModels(m_models, m_s.settings))
        if (m.code == m_selection)
            return m.shortLabel();
    return m_selection;
}

int TranscriptionModelPickerModel::selectedStopIndex() const
{
    for (int i = 0; i < m_stops.size(); ++i)
        if (m_stops[i].second == m_selection)
            return i;
    return -1;
}

QString TranscriptionModelPickerModel::accessibilityValue() const
{
    const int i = selectedStopIndex();
    return i < 0 ? QStringLiteral("Custom selection") : m_stops[i].first;
}

void TranscriptionModelPickerModel::choose(const QString &code)
{
    setSelection(code);
    selectModel(m_s.settings, code);
}

void TranscriptionModelPickerModel::chooseStop(int index)
{
    if (index >= 0 && index < m_stops.size())
        choose(m_stops[index].second);
}

void TranscriptionModelPickerModel::dragTo(double x, double width)
{
    chooseStop(pickergeometry::indexForPosition(x, width, int(m_stops.size())));
}

void TranscriptionModelPickerModel::increment()
{
    const int i = std::max(0, selectedStopIndex());
    chooseStop(std::min(i + 1, int(m_stops.size()) - 1));
}

void TranscriptionModelPickerModel::decrement()
{
    const int i = std::max(0, selectedStopIndex());
    chooseStop(std::max(i - 1, 0));
}

void TranscriptionModelPickerModel::setAddingModel(bool adding)
{
    if (adding == m_addingModel)
        return;
    m_addingModel = adding;
    Q_EMIT addingModelChanged(adding);
}

// --- widget ---------------------------------------------------------------

TranscriptionModelPickerWidget::TranscriptionModelPickerWidget(TranscriptionModelPickerModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_menuButton(new QToolButton(this))
{
    auto *row = new QHBoxLayout;
    auto *modelLabel = new QLabel(QStringLiteral("Model"), this);
    modelLabel->setTextFormat(Qt::PlainText);
    row->addWidget(modelLabel);
    row->addStretch();
    row->addWidget(m_menuButton);
    auto *column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addSpacing(int(pickergeometry::kSliderHeight + pickergeometry::kLabelRowHeight));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setAccessibleName(QStringLiteral("All transcription models"));
    m_menuButton->setObjectName(QStringLiteral("transcription-model-menu"));
    m_menuButton->setMenu(new QMenu(m_menuButton));
    setAccessibleName(QStringLiteral("Transcription model"));
    setObjectName(QStringLiteral("transcription-model-stages"));
    connect(model, &TranscriptionModelPickerModel::changed, this, [this] {
        rebuildMenu();
        update();
    });
    connect(model, &TranscriptionModelPickerModel::addingModelChanged, this, [this](bool adding) {
        if (adding)
            presentAddSheet();
    });
    rebuildMenu();
}

void TranscriptionModelPickerWidget::presentAddSheet()
{
    if (m_sheet)
        return;
    if (!m_network)
        m_network = newNetworkAccessManager(this);
    m_sheet = AddOpenRouterModelWidget::present(
        m_model->services(), m_network,
        [model = m_model](const OpenRouterCustomModels::Entry &e) { model->choose(e.id); });
    connect(m_sheet, &QObject::destroyed, this, [this] {
        m_sheet = nullptr;
        m_model->setAddingModel(false);
    });
}

QSize TranscriptionModelPickerWidget::sizeHint() const
{
    return {360, 110};
}

void TranscriptionModelPickerWidget::rebuildMenu()
{
    const QString label = m_model->menuLabel();
    m_menuButton->setText(fontMetrics().elidedText(label, Qt::ElideMiddle, 180) + QStringLiteral(" ▾"));
    QMenu *menu = m_menuButton->menu();
    menu->clear();
    for (const auto &e : m_model->menuEntries()) {
        QAction *a = menu->addAction(e.title, this, [this, code = e.code] { m_model->choose(code); });
        a->setCheckable(true);
        a->setChecked(e.checked);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Add OpenRouter model…"), this, [this] { m_model->setAddingModel(true); });
}

QRectF TranscriptionModelPickerWidget::sliderRect() const
{
    const double top = height() - pickergeometry::kSliderHeight - pickergeometry::kLabelRowHeight;
    return QRectF(0, top, width(), pickergeometry::kSliderHeight);
}

void TranscriptionModelPickerWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = sliderRect();
    const double w = width();
    const double cy = r.center().y();
    const auto stops = m_model->stops();
    const int n = int(stops.size());
    const QColor accent = palette().color(QPalette::Highlight);
    p.setPen(QPen(palette().color(QPalette::Mid), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(pickergeometry::kInset, cy), QPointF(w - pickergeometry::kInset, cy));
    for (int i = 0; i < n; ++i) {
        const double x = pickergeometry::stopX(i, n, w);
        p.setPen(QPen(palette().color(QPalette::Mid), 2));
        p.drawLine(QPointF(x, cy - 6), QPointF(x, cy + 6));
    }
    const int selected = m_model->selectedStopIndex();
    if (selected >= 0) {
        const double x = pickergeometry::stopX(selected, n, w);
        p.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(pickergeometry::kInset, cy), QPointF(x, cy));
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x, cy), 9, 9);
    }
    const double labelsTop = r.bottom();
    for (int i = 0; i < n; ++i) {
        QFont f = font();
        f.setWeight(i == selected ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(i == selected ? accent : palette().color(QPalette::PlaceholderText));
        const double x = pickergeometry::stopX(i, n, w);
        p.drawText(QRectF(x - 40, labelsTop, 80, pickergeometry::kLabelRowHeight), Qt::AlignCenter, stops[i].first);
    }
}

void TranscriptionModelPickerWidget::mousePressEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    const QRectF r = sliderRect();
    if (r.contains(pos)) {
        m_model->dragTo(pos.x(), width());
    } else if (pos.y() >= r.bottom()) {
        // The labels under the stops select their stop.
        m_model->chooseStop(pickergeometry::indexForPosition(pos.x(), width(), int(m_model->stops().size())));
    }
}

void TranscriptionModelPickerWidget::mouseMoveEvent(QMouseEvent *e)
{
    if (e->buttons() & Qt::LeftButton)
        m_model->dragTo(e->position().x(), width());
}

#include "moc_TranscriptionModelPicker.cpp"
