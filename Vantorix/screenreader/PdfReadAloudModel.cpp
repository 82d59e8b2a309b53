#include "screenreader/PdfReadAloudModel.h"

#include "screenreader/PdfDecodedSize.h"
#include "screenreader/PdfModule.h"

#include "Lectorine/interface/core/ScreenWords.h"
#include "platform/Clock.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

PdfReadAloudModel::PdfReadAloudModel(Voice voice, Scheduler &scheduler, Extractor extractor, QObject *parent)
    : QObject(parent), m_voice(std::move(voice)), m_scheduler(scheduler),
      m_module(extractor ? nullptr : std::make_shared<PdfModule>())
{
    if (extractor)
        m_extractor = std::move(extractor);
    else
        m_extractor = [module = m_module](const QString &path) { return module->pageTexts(path); };
}

PdfReadAloudModel::~PdfReadAloudModel()
{
    stopTimer();
}

QCoro::Task<void> PdfReadAloudModel::load(QUrl url)
{
    stop();
    const int load = ++m_loads;
    m_loading = true;
    m_error.clear();
    m_url = url;
    m_title = QFileInfo(url.toLocalFile()).fileName();
    Q_EMIT changed();
    QPointer<PdfReadAloudModel> self(this);
    Extractor extractor = m_extractor;
    const QString path = url.toLocalFile();
    // A large document is read off the GUI thread; a newer choice wins. A
    // file whose streams inflate past what one import reads is not opened.
    struct Reading {
        bool tooLarge = false;
        std::optional<QStringList> pages;
    };
    QFuture<Reading> reading = QtConcurrent::run([extractor, path] {
        if (!pdfdecodedsize::fits(path))
            return Reading{true, std::nullopt};
        return Reading{false, extractor(path)};
    });
    const Reading read = co_await reading;
    if (!self)
        co_return;
    // What the library took for the file is given back once things settle.
    Q_EMIT importEnded();
    if (load != m_loads)
        co_return;
    m_loading = false;
    const std::optional<QStringList> &pages = read.pages;
    if (read.tooLarge) {
        m_text.clear();
        m_words.clear();
        m_pageCount = 0;
        m_error = kTooLargeText;
        Q_EMIT changed();
        co_return;
    }
    if (!pages) {
        m_text.clear();
        m_words.clear();
        m_pageCount = 0;
        const QString missing = m_module ? m_module->error() : QString();
        m_error = missing.isEmpty()
            ? QStringLiteral("Vantorix could not open this PDF.")
            : QStringLiteral("Vantorix could not open this PDF: its PDF reader could not be loaded (%1).").arg(missing);
        Q_EMIT changed();
        co_return;
    }
    m_pageCount = int(pages->size());
    QStringList kept;
    for (const QString &page : *pages)
        if (const QString t = page.trimmed(); !t.isEmpty())
            kept.append(t);
    m_text = kept.join(QStringLiteral("\n\n"));
    // One line break as the text view holds it: the words' offsets are
    // counted in the text the page shows.
    m_text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    m_text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    m_words = screenwords::ranges(m_text);
    m_current.reset();
    m_nextWord = 0;
    if (m_text.isEmpty())
        m_error = QStringLiteral("No selectable text was found in this PDF.");
    Q_EMIT changed();
}

bool PdfReadAloudModel::canRead() const
{
    return !screenwords::isBlank(m_text) && m_voice.installed && m_voice.installed();
}

void PdfReadAloudModel::read()
{
    if (!canRead()) {
        m_error = !(m_voice.installed && m_voice.installed())
            ? QStringLiteral("The local voice is not installed. Run the local TTS setup, then try again.")
            : QStringLiteral("Import a PDF with selectable text first.");
        Q_EMIT changed();
        return;
    }
    stop();
    const int g = ++m_generation;
    m_nextWord = 0;
    m_current = m_words.isEmpty() ? std::nullopt : std::optional<int>(0);
    m_reading = true;
    m_error.clear();
    Q_EMIT changed();
    QPointer<PdfReadAloudModel> self(this);
    m_voice.speak(
        m_text.trimmed(),
        [self, g](const QString &chunk, double seconds) {
            if (self)
                self->beginChunk(chunk, seconds, g);
        },
        [self, g] {
            if (self)
                self->finish(g);
        });
}

void PdfReadAloudModel::stop()
{
    ++m_generation;
    stopTimer();
    const bool was = m_reading;
    m_reading = false;
    if (!was)
        return;
    // The local voice is the program's one: the page leaving the screen or
    // opening a file silences its own reading only, never another speaker's
    // (the agent's answer).
    if (m_voice.stop)
        m_voice.stop();
    Q_EMIT changed();
}

void PdfReadAloudModel::beginChunk(const QString &chunkText, double seconds, int generation)
{
    if (generation != m_generation)
        return;
    stopTimer();
    const int n = std::max<int>(1, int(screenwords::ranges(chunkText).size()));
    const int start = m_nextWord;
    const int end = std::min<int>(start + n, int(m_words.size()));
    m_nextWord = end;
    if (start >= end)
        return;
    double step = seconds / double(end - start);
    if (!(step >= kShortestStepSeconds))
        step = kShortestStepSeconds;
    m_stepMs = qint64(std::llround(step * 1000));
    m_current = start;
    Q_EMIT changed();
    m_timer = m_scheduler.schedule(m_stepMs, this, [this, generation, end] { advance(generation, end); });
}

void PdfReadAloudModel::advance(int generation, int end)
{
    m_timer = 0;
    if (generation != m_generation || !m_current)
        return;
    const int next = *m_current + 1;
    if (next >= end)
        return; // the chunk's last word stays until the next chunk
    m_current = next;
    Q_EMIT changed();
    m_timer = m_scheduler.schedule(m_stepMs, this, [this, generation, end] { advance(generation, end); });
}

void PdfReadAloudModel::finish(int generation)
{
    if (generation != m_generation)
        return;
    stopTimer();
    m_reading = false;
    Q_EMIT changed();
}

void PdfReadAloudModel::stopTimer()
{
    if (m_timer)
        m_scheduler.cancel(m_timer);
    m_timer = 0;
}

double PdfReadAloudModel::progress() const
{
    if (!m_current || m_words.isEmpty())
        return 0;
    return std::min(1.0, double(*m_current + 1) / double(m_words.size()));
}

#include "moc_PdfReadAloudModel.cpp"
