#include "app/LoggingWiring.h"

#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "platform/UserDefaults.h"

#include <QByteArrayView>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <atomic>

namespace wiring {

namespace {

constexpr QByteArrayView kOwnPrefix("vantorix.");

bool isOwnCategory(const char *name)
{
    return name && QByteArrayView(name).startsWith(kOwnPrefix);
}

// Set once by installLogging(); read by the handler from any thread.
std::atomic<QtMessageHandler> previousHandler{nullptr};
std::atomic<QLoggingCategory::CategoryFilter> previousFilter{nullptr};
std::atomic<bool> installed{false};

void writeToFileLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isOwnCategory(context.category) && ((type != QtDebugMsg && type != QtInfoMsg) || verboseLoggingEnabled()))
        fileLog(message);
    // The console gets the same escapes as the file: a message may carry
    // outside text, and the terminal would run its sequences.
    if (const QtMessageHandler previous = previousHandler.load())
        previous(type, context, filelog::escaped(message));
}

void filterCategory(QLoggingCategory *category)
{
    if (const QLoggingCategory::CategoryFilter previous = previousFilter.load())
        previous(category);
    if (isOwnCategory(category->categoryName())) {
        const bool verbose = verboseLoggingEnabled();
        category->setEnabled(QtDebugMsg, verbose);
        category->setEnabled(QtInfoMsg, verbose);
    }
}

} // namespace

void installLogging()
{
    const QtMessageHandler before = qInstallMessageHandler(writeToFileLog);
    if (before != writeToFileLog)
        previousHandler.store(before);
    if (!installed.exchange(true))
        previousFilter.store(QLoggingCategory::installFilter(filterCategory));
}

void setVerboseLogging(bool on)
{
    const bool changed = verboseLoggingEnabled() != on;
    setVerboseLoggingEnabled(on);
    // Installing the filter again runs it over every category.
    if (changed && installed.load())
        QLoggingCategory::installFilter(filterCategory);
}

VerboseLoggingFollower::VerboseLoggingFollower(UserDefaults &settings)
    : m_settings(settings), m_previous(verboseLoggingEnabled())
{
    m_observer = m_settings.addObserver([&settings](const QString &key) {
        if (key == foundationsettings::kVerboseLogging.name)
            setVerboseLogging(settings.boolValue(foundationsettings::kVerboseLogging.name));
    });
    setVerboseLogging(m_settings.boolValue(foundationsettings::kVerboseLogging.name));
}

VerboseLoggingFollower::~VerboseLoggingFollower()
{
    m_settings.removeObserver(m_observer);
    setVerboseLogging(m_previous);
}

void followVerboseLoggingSetting(std::shared_ptr<UserDefaults> defaults)
{
    // Kept for the whole run (never released: nothing is undone at exit).
    static std::shared_ptr<UserDefaults> settings;
    static VerboseLoggingFollower *follower = nullptr;
    delete follower;
    settings = std::move(defaults);
    follower = new VerboseLoggingFollower(*settings);
}

} // namespace wiring
