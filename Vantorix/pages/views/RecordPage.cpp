#include "pages/views/RecordPage.h"

#include "desktop/views/DesktopPalette.h"
#include "pages/RecordPageModel.h"
#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPageHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *recordText(const QString &text, double points, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(points);
    f.setWeight(weight);
    label->setFont(f);
    return label;
}

void paintSecondary(QLabel *label)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, desktoppalette::secondary(label));
    label->setPalette(pal);
}

// The result card's rounded fill, the primary colour at 0.035.
class RecordResultCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(desktoppalette::primary(this, 0.035));
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

} // namespace

RecordPage::RecordPage(RecordPageModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("record-page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto *centre = new QWidget(scroll);
    auto *centring = new QHBoxLayout(centre);
    centring->setContentsMargins(32, 32, 32, 32);
    auto *content = new QWidget(centre);
    content->setMaximumWidth(720);
    centring->addStretch(0);
    centring->addWidget(content, 1);
    centring->addStretch(0);
    scroll->setWidget(centre);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);

    column->addWidget(new DesktopPageHeader({QStringLiteral("Record"),
                                             QStringLiteral("Talk here when there’s no text box to type into"),
                                             std::nullopt,
                                             {},
                                             nullptr},
                                            content));

    auto *take = new QWidget(content);
    auto *takeColumn = new QVBoxLayout(take);
    takeColumn->setContentsMargins(0, 44, 0, 44);
    takeColumn->setSpacing(18);
    m_symbol = new QLabel(take);
    m_symbol->setTextFormat(Qt::PlainText);
    m_symbol->setFixedHeight(48);
    m_symbol->setAlignment(Qt::AlignCenter);
    takeColumn->addWidget(m_symbol);
    m_title = recordText(QString(), 26, QFont::Medium, take);
    takeColumn->addWidget(m_title);
    m_line = recordText(QString(), 13, QFont::Normal, take);
    paintSecondary(m_line);
    takeColumn->addWidget(m_line);
    m_button = new QPushButton(take);
    m_button->setObjectName(QStringLiteral("record-button"));
    m_button->setAutoDefault(false);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(36);
    m_button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: "
                                           "8px; padding: 6px 12px; font-size: 14pt; } QPushButton:disabled { "
                                           "background: %2; }")
                                .arg(desktoppalette::accentBlue().name(), desktoppalette::secondary(this).name()));
    takeColumn->addWidget(m_button, 0, Qt::AlignHCenter);
    m_transcribing = recordText(QStringLiteral("Transcribing…"), 11, QFont::Normal, take);
    paintSecondary(m_transcribing);
    takeColumn->addWidget(m_transcribing);
    m_status = recordText(QString(), 10, QFont::Normal, take);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    paintSecondary(m_status);
    takeColumn->addWidget(m_status);
    column->addWidget(take);

    m_result = new RecordResultCard(content);
    m_result->setObjectName(QStringLiteral("record-result"));
    auto *result = new QVBoxLayout(m_result);
    result->setContentsMargins(24, 24, 24, 24);
    result->setSpacing(16);
    m_text = new QLabel(m_result);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont textFont = m_text->font();
    textFont.setPointSizeF(15);
    m_text->setFont(textFont);
    result->addWidget(m_text);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_copy = new QPushButton(QStringLiteral("Copy"), m_result);
    m_paste = new QPushButton(QStringLiteral("Paste into the app"), m_result);
    m_paste->setToolTip(QStringLiteral("Paste into the text box you were last in"));
    for (QPushButton *b : {m_copy, m_paste}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    result->addLayout(buttons);
    column->addWidget(m_result);
    column->addStretch(1);

    connect(m_button, &QPushButton::clicked, this, [this] { m_model.toggleRecording(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_model.copyTranscript(); });
    connect(m_paste, &QPushButton::clicked, this, [this] { m_model.pasteTranscript(); });
    connect(&m_model, &RecordPageModel::changed, this, &RecordPage::refresh);
    refresh();
}

QString RecordPage::symbol() const
{
    return m_symbol->property("symbol").toString();
}

void RecordPage::refresh()
{
    const QString symbol = m_model.symbol();
    if (m_symbol->property("symbol").toString() != symbol) {
        m_symbol->setProperty("symbol", symbol);
        const QColor colour = m_model.isRecording() ? desktoppalette::accentBlue() : desktoppalette::secondary(this);
        m_symbol->setPixmap(QPixmap::fromImage(desktopsymbol::image(symbol, colour, 40, devicePixelRatioF())));
    }
    m_title->setText(m_model.title());
    m_line->setText(m_model.line());
    m_button->setText(m_model.buttonText());
    m_button->setIcon(desktopsymbol::icon(m_model.buttonSymbol(), Qt::white, 14, devicePixelRatioF()));
    m_button->setEnabled(m_model.buttonEnabled());
    m_transcribing->setVisible(m_model.isTranscribing());
    m_status->setText(m_model.statusLine());
    m_status->setVisible(!m_model.statusLine().isEmpty());
    m_text->setText(m_model.resultText());
    m_result->setVisible(m_model.showsResult());
}

#include "moc_RecordPage.cpp"
