#pragma once
// The PDF read-aloud page's decisions: the chosen file, its text (the pages
// that have any, trimmed, joined by a blank line) extracted on a worker, the
// words of that text, and a reading with the program's local voice whose
// highlight walks each spoken chunk's words at equal steps across its audio.
// Every stop and start raises the generation, so callbacks, timers and
// extractions of an earlier reading or file do nothing. A stop silences the
// voice only while the page's own reading runs.

#include "Lectorine/interface/core/WordRange.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class PdfModule;
class Scheduler;

class PdfReadAloudModel : public QObject {
    Q_OBJECT
public:
    static constexpr double kShortestStepSeconds = 0.08;
    static inline const QString kTooLargeText = QStringLiteral("This PDF is too large to read aloud.");

    // The local voice as the page uses it.
    struct Voice {
        std::function<bool()> installed;
        // Speaks the text; chunkHeard(text, seconds) before each chunk's
        // audio, finished() after the last unless stopped.
        std::function<void(const QString &text, std::function<void(const QString &, double)> chunkHeard,
                           std::function<void()> finished)>
            speak;
        std::function<void()> stop;
    };
    // The pages' texts of a file, or none when it is not a PDF. By default
    // through the PDF module (screenreader/PdfModule), opened at the first import.
    using Extractor = std::function<std::optional<QStringList>(const QString &path)>;

    PdfReadAloudModel(Voice voice, Scheduler &scheduler, Extractor extractor = {}, QObject *parent = nullptr);
    ~PdfReadAloudModel() override;

    QCoro::Task<void> load(QUrl url);
    void read();
    void stop();

    std::optional<QUrl> pdfURL() const { return m_url; }
    QString pdfTitle() const { return m_title; }
    QString text() const { return m_text; }
    QList<WordRange> wordRanges() const { return m_words; }
    int currentWordIndex() const { return m_current.value_or(-1); }
    int pageCount() const { return m_pageCount; }
    bool isLoading() const { return m_loading; }
    bool isReading() const { return m_reading; }
    QString errorMessage() const { return m_error; }
    bool canRead() const;
    double progress() const;

Q_SIGNALS:
    void changed();
    // A file's extraction has ended (read, refused or replaced by a newer
    // choice): the memory the PDF library took can be handed back.
    void importEnded();

private:
    void beginChunk(const QString &chunkText, double seconds, int generation);
    void advance(int generation, int end);
    void finish(int generation);
    void stopTimer();

    Voice m_voice;
    Scheduler &m_scheduler;
    // The PDF module the default extractor reads with (none with an extractor given).
    std::shared_ptr<PdfModule> m_module;
    Extractor m_extractor;
    std::optional<QUrl> m_url;
    QString m_title = QStringLiteral("No PDF selected");
    QString m_text;
    QList<WordRange> m_words;
    std::optional<int> m_current;
    int m_pageCount = 0;
    bool m_loading = false;
    bool m_reading = false;
    QString m_error;
    int m_nextWord = 0;
    int m_generation = 0;
    int m_loads = 0;
    quint64 m_timer = 0;
    qint64 m_stepMs = 0;
};
