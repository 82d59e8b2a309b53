// The clipboard history panel's costs against Qt's plain parts, in one run,
// offscreen:
//  1. opening the panel over 1,000 entries until its first paint, against a
//     bare QListView of the same texts (goal: at most 1.2×);
//  2. one filter keystroke over 100,000 entries, from the key to the list's
//     repaint, against QSortFilterProxyModel (case-insensitive substring)
//     over QStringListModel (goal: at most 0.5×).
// Each measure is the median of its repeats, the two sides interleaved.
//
//   bench_clipboard_panel [repeats=15]

#include "clipboard/ClipboardPanelModel.h"
#include "clipboard/views/ClipboardPanelView.h"
#include "clipboard/views/SearchFieldView.h"

#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/core/HoldwellConfig.h"

#include "platform/Clock.h"
#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

QStringList sampleTexts(int count)
{
    static const char *words[] = {"meeting", "notes", "invoice", "draft",  "alpha",   "beta", "release", "report",
                                  "budget",  "photo", "berlin",  "ticket", "summary", "plan", "review",  "quote"};
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("%1 %2 %3 number %4")
                     .arg(QLatin1String(words[i % 16]), QLatin1String(words[(i / 16) % 16]),
                          QLatin1String(words[(i / 256) % 16]))
                     .arg(i);
    return texts;
}

// A local history file of those texts, read by the manager when it is made.
void writeHistory(const QStringList &texts, const QDateTime &now)
{
    QList<ClipboardItem> items;
    items.reserve(texts.size());
    for (const QString &text : texts)
        items << ClipboardItem::text(text, now, QStringLiteral("Notes"));
    QFile file(HoldwellConfig::storageDirectory() + QStringLiteral("/history.json"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(ClipboardItem::listToJson(items));
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

struct History {
    ManualClock clock;
    SimulatedDesktop desktop;
    MemoryPasteboard pasteboard{desktop};
    std::unique_ptr<ClipboardManager> manager;
    explicit History(const QStringList &texts)
    {
        writeHistory(texts, clock.now());
        manager = std::make_unique<ClipboardManager>(ClipboardManager::Services{clock, clock, pasteboard});
    }
};

// Show until painted once.
double firstPaintMs(QWidget *widget)
{
    QElapsedTimer t;
    t.start();
    widget->show();
    widget->repaint();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication application(argc, argv);
    const int repeats = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    HoldwellConfig::setMaxHistoryItems([] { return 200000; });

    // 1. The panel over 1,000 entries.
    {
        const QStringList texts = sampleTexts(1000);
        History history(texts);
        QList<double> ours, bare;
        for (int i = 0; i < repeats; ++i) {
            {
                QElapsedTimer t;
                t.start();
                ClipboardPanelModel model(*history.manager, history.clock, {});
                model.appear();
                ClipboardPanelView view(model, history.clock, QStringLiteral("1.0"));
                ours << t.nsecsElapsed() / 1e6 + firstPaintMs(&view);
            }
            {
                QElapsedTimer t;
                t.start();
                QStringListModel model(texts);
                QListView view;
                view.resize(420, 480);
                view.setModel(&model);
                bare << t.nsecsElapsed() / 1e6 + firstPaintMs(&view);
            }
        }
        std::printf("open %d entries: panel %.2f ms, bare QListView %.2f ms, ratio %.2f (goal <= 1.2)\n",
                    int(history.manager->items().size()), median(ours), median(bare), median(ours) / median(bare));
    }

    // 2. One filter keystroke over 100,000 entries.
    {
        const QStringList texts = sampleTexts(100000);
        History history(texts);
        ClipboardPanelModel model(*history.manager, history.clock, {});
        model.appear();
        ClipboardPanelView view(model, history.clock, QStringLiteral("1.0"));
        view.show();
        QCoreApplication::processEvents();
        QStringListModel plain(texts);
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&plain);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        QListView bareView;
        bareView.resize(420, 480);
        bareView.setModel(&proxy);
        QLineEdit bareField;
        QObject::connect(&bareField, &QLineEdit::textEdited, &proxy, &QSortFilterProxyModel::setFilterFixedString);
        bareView.show();
        QCoreApplication::processEvents();

        QLineEdit *field = view.searchField()->field();
        QList<double> ours, bare;
        const QString keys = QStringLiteral("bx");
        for (int i = 0; i < repeats; ++i) {
            for (const QChar key : keys) {
                {
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
                    QElapsedTimer t;
                    t.start();
                    QCoreApplication::sendEvent(field, &press);
                    view.list()->viewport()->repaint();
                    ours << t.nsecsElapsed() / 1e6;
                }
                {
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
                    QElapsedTimer t;
                    t.start();
                    QCoreApplication::sendEvent(&bareField, &press);
                    bareView.viewport()->repaint();
                    bare << t.nsecsElapsed() / 1e6;
                }
            }
            // Back to the whole list, not measured.
            field->clear();
            model.setSearchText(QString());
            bareField.clear();
            proxy.setFilterFixedString(QString());
            QCoreApplication::processEvents();
        }
        std::printf("filter keystroke over %d: panel %.2f ms, QSortFilterProxyModel %.2f ms, ratio %.2f "
                    "(goal <= 0.5)\n",
                    int(history.manager->items().size()), median(ours), median(bare), median(ours) / median(bare));
    }
    return 0;
}
