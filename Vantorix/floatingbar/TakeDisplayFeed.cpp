#include "floatingbar/TakeDisplayFeed.h"

#include "floatingbar/FloatingBarStatus.h"
#include "pipeline/ContentViewModel.h"

#include <QPointer>

TakeDisplayFeed::TakeDisplayFeed(ContentViewModel &viewModel, FloatingBarStatus &status, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_status(status)
{
    connect(&viewModel, &ContentViewModel::isRecordingChanged, this, &TakeDisplayFeed::changed);
    connect(&viewModel, &ContentViewModel::isTranscribingChanged, this, &TakeDisplayFeed::changed);
    connect(&viewModel, &ContentViewModel::isActiveRecordingModeChanged, this, &TakeDisplayFeed::changed);
    connect(&status, &FloatingBarStatus::flashChanged, this, &TakeDisplayFeed::changed);
    connect(&status, &FloatingBarStatus::isInsertingChanged, this, &TakeDisplayFeed::changed);
    connect(&status, &FloatingBarStatus::isKeyReleasedChanged, this, &TakeDisplayFeed::changed);
    m_lastDemo = status.isDemoing();
    connect(&status, &FloatingBarStatus::isDemoingChanged, this, [this] {
        const bool demo = m_status.isDemoing();
        QPointer<TakeDisplayFeed> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, demo] {
                if (!self || self->m_lastDemo == demo)
                    return;
                self->m_lastDemo = demo;
                Q_EMIT self->demoingDelivered(demo);
            },
            Qt::QueuedConnection);
    });
    changed();
}

TakeDisplayState TakeDisplayFeed::current() const
{
    TakeDisplayState s;
    s.recording = m_viewModel.isRecording();
    s.keyReleased = m_status.isKeyReleased();
    s.transcribing = m_viewModel.isTranscribing();
    s.inserting = m_status.isInserting();
    s.activeMode = m_viewModel.isActiveRecordingMode();
    s.flash = m_status.flash();
    return s;
}

void TakeDisplayFeed::changed()
{
    // The values of the moment of the change, delivered on a later turn.
    const TakeDisplayState state = current();
    QPointer<TakeDisplayFeed> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, state] {
            if (self)
                Q_EMIT self->stateDelivered(state);
        },
        Qt::QueuedConnection);
}

#include "moc_TakeDisplayFeed.cpp"
