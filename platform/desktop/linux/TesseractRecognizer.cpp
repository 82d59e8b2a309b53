#include "platform/desktop/linux/TesseractRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <algorithm>
#include <vector>

struct TesseractRecognizer::Engine {
    tesseract::TessBaseAPI api;
    bool ready = false;
};

namespace {
const QString kRecognitionDomain = QStringLiteral("ScreenContextManager");
} // namespace

TesseractRecognizer::TesseractRecognizer() = default;
TesseractRecognizer::~TesseractRecognizer()
{
    if (m_engine)
        m_engine->api.End();
}

namespace {
// The heights of the text lines the layout analysis finds, without
// recognising anything.
QList<int> tesseractLineHeights(tesseract::TessBaseAPI &api)
{
    QList<int> heights;
    std::unique_ptr<tesseract::PageIterator> layout(api.AnalyseLayout());
    if (!layout)
        return heights;
    do {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (layout->BoundingBox(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2))
            heights << y2 - y1;
    } while (layout->Next(tesseract::RIL_TEXTLINE));
    return heights;
}
} // namespace

bool tesseractrecognizer::mostlySmallText(QList<int> lineHeights)
{
    if (lineHeights.isEmpty())
        return false;
    std::sort(lineHeights.begin(), lineHeights.end());
    return lineHeights.at(lineHeights.size() / 2) < kSmallTextPixels;
}

RecognitionOutcome TesseractRecognizer::recognize(const QImage &image, double minimumTextHeight)
{
    std::lock_guard lock(m_mutex);
    RecognitionOutcome out;
    // One thread: the recogniser runs beside the program's own work. The
    // OpenMP runtime read its environment (OMP_THREAD_LIMIT) when it was
    // loaded, and the engine's network asks for a fixed number of threads in
    // its parallel sections, which a thread count does not cap: with no
    // active parallel level on the thread that recognises, every section
    // runs on that thread alone, and no thread pool is started.
    omp_set_max_active_levels(0);
    omp_set_num_threads(1);
    if (!m_engine) {
        m_engine = std::make_unique<Engine>();
        // No dictionaries: what is on screen is read as it stands.
        // Paragraphs are found from the page's shapes before recognition
        // rather than from every line's text after it: nothing here reads
        // paragraphs, and the text-based pass reads each line a second time
        // (about 3 % of a dense page's work).
        std::vector<std::string> names{"load_system_dawg", "load_freq_dawg", "paragraph_text_based"};
        std::vector<std::string> values{"0", "0", "0"};
        m_engine->ready = m_engine->api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                                             false)
            == 0;
        // The engine's own diagnostics go nowhere: the program prints nothing.
        if (m_engine->ready)
            m_engine->api.SetVariable("debug_file", "/dev/null");
    }
    if (!m_engine->ready) {
        out.error = CaptureError{kRecognitionDomain, 0, QStringLiteral("Text recognition is not available")};
        return out;
    }
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull() || rgb.width() < 1 || rgb.height() < 1)
        return out;
    tesseract::TessBaseAPI &api = m_engine->api;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    // A screen's resolution, so the engine neither guesses nor says it did.
    api.SetSourceResolution(96);
    // Small text (the lines the layout finds are mostly under
    // kSmallTextPixels high) loses its strokes in the engine's thresholding:
    // such a frame is read at twice its size.
    if (tesseractrecognizer::mostlySmallText(tesseractLineHeights(api))) {
        rgb = rgb.scaled(rgb.width() * 2, rgb.height() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        api.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
        api.SetSourceResolution(96);
    }
    if (api.Recognize(nullptr) != 0) {
        out.error = CaptureError{kRecognitionDomain, 0, QStringLiteral("Text recognition failed")};
        api.Clear();
        return out;
    }
    const double w = rgb.width();
    const double h = rgb.height();
    const double minimumPixels = minimumTextHeight * h;
    // One observation per line: its box and its words joined by a space.
    // The walk steps word by word in reading order from left to right,
    // which is the only order the English model gives; the iterator's own
    // line text finds each line's start again from the page's first word
    // (a cost that grows with the square of the page's words).
    std::unique_ptr<tesseract::ResultIterator> words(api.GetIterator());
    if (words) {
        tesseract::ResultIterator &it = *words;
        TextObservation line;
        QString text;
        bool inLine = false;
        const auto finishLine = [&] {
            if (!inLine)
                return;
            text = text.trimmed();
            if (!text.isEmpty())
                line.candidate = text;
            out.observations.append(line);
            inLine = false;
        };
        bool keep = false;
        do {
            if (it.PageIterator::IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                finishLine();
                int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                keep = it.PageIterator::BoundingBox(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2)
                    && y2 - y1 >= minimumPixels;
                if (keep) {
                    line = TextObservation{};
                    line.box = QRectF(x1 / w, (h - y2) / h, (x2 - x1) / w, (y2 - y1) / h);
                    text.clear();
                    inLine = true;
                }
            }
            if (!keep || it.PageIterator::Empty(tesseract::RIL_WORD))
                continue;
            const std::unique_ptr<char[]> word(it.LTRResultIterator::GetUTF8Text(tesseract::RIL_WORD));
            if (!word)
                continue;
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += QString::fromUtf8(word.get());
        } while (it.PageIterator::Next(tesseract::RIL_WORD));
        finishLine();
    }
    api.Clear();
    return out;
}
