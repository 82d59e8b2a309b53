#include "insertion/WordLimitEditorModel.h"

#include "insertion/AppSettings.h"

WordLimitEditorModel::WordLimitEditorModel(AppSettings &settings, QString key, QObject *parent)
    : QObject(parent), m_settings(settings), m_key(std::move(key))
{
    connect(&m_settings, &AppSettings::autoSubmitWordLimitsChanged, this, &WordLimitEditorModel::changed);
}

std::optional<AutoEnterWordLimit> WordLimitEditorModel::limit() const
{
    return m_settings.wordLimit(m_key);
}

QString WordLimitEditorModel::modeText() const
{
    const auto l = limit();
    return l && l->atLeast ? QStringLiteral("at least") : QStringLiteral("up to");
}

QString WordLimitEditorModel::modeToolTip() const
{
    const auto l = limit();
    return l && l->atLeast ? QStringLiteral("Switch to the most words that send")
                           : QStringLiteral("Switch to the fewest words that send");
}

QString WordLimitEditorModel::valueText() const
{
    const int index = stepIndex();
    if (index >= autoenter::kNoLimitIndex)
        return QStringLiteral("no limit");
    return QString::number(autoenter::kLimitSteps[size_t(index)]);
}

QString WordLimitEditorModel::trailingText() const
{
    const int index = stepIndex();
    if (index >= autoenter::kNoLimitIndex)
        return QString();
    return autoenter::kLimitSteps[size_t(index)] == 1 ? QStringLiteral("word") : QStringLiteral("words");
}

void WordLimitEditorModel::setStepIndex(int index)
{
    autoenter::storeWordLimit(m_settings, m_key, autoenter::limitForStep(limit(), index));
}

void WordLimitEditorModel::toggleMode()
{
    autoenter::storeWordLimit(m_settings, m_key, autoenter::toggledMode(limit()));
}

void WordLimitEditorModel::beginDrag()
{
    m_dragBase = stepIndex();
    Q_EMIT changed();
}

void WordLimitEditorModel::dragTo(double dx)
{
    setStepIndex(m_dragBase.value_or(stepIndex()) + autoenter::dragSteps(dx));
}

void WordLimitEditorModel::endDrag()
{
    m_dragBase.reset();
    Q_EMIT changed();
}

void WordLimitEditorModel::scroll(double delta, bool precise, bool gestureEnded)
{
    const int steps = m_scroll.add(delta, precise, gestureEnded);
    if (steps != 0)
        setStepIndex(stepIndex() + steps);
}

#include "moc_WordLimitEditorModel.cpp"
