#include "insertion/views/WordLimitRow.h"

#include "insertion/AutoEnterWordLimitSteps.h"
#include "insertion/WordLimitEditorModel.h"
#include "insertion/views/QuietButton.h"
#include "insertion/views/WordLimitEditor.h"

#include "insertion/AppSettings.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
QLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(11);
    label->setFont(f);
    QPalette pal = label->palette();
    QColor c = pal.color(QPalette::WindowText);
    c.setAlphaF(0.6);
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
    return label;
}
} // namespace

WordLimitRow::WordLimitRow(AppSettings &settings, const QString &key, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_model(new WordLimitEditorModel(settings, key, this)),
      m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(5);
    setFixedHeight(22);
    connect(m_model, &WordLimitEditorModel::changed, this, [this] {
        if (!m_showsEditor && m_model->limit())
            rebuild();
    });
    rebuild();
}

void WordLimitRow::startLimit()
{
    autoenter::ensureWordLimit(m_settings, m_model->key());
    m_editing = true;
    rebuild();
}

void WordLimitRow::rebuild()
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_layout->addWidget(secondaryLabel(QStringLiteral("Sends"), this));
    m_showsEditor = m_editing || m_model->limit().has_value();
    if (m_showsEditor) {
        m_layout->addWidget(new WordLimitEditor(*m_model, 11, this));
        m_layout->addStretch(1);
        return;
    }
    m_layout->addWidget(secondaryLabel(QStringLiteral("any length"), this));
    m_layout->addStretch(1);
    auto *limit = new QuietButton(QStringLiteral("Limit"), true, this);
    connect(limit, &QPushButton::clicked, this, &WordLimitRow::startLimit);
    m_layout->addWidget(limit);
}

#include "moc_WordLimitRow.cpp"
