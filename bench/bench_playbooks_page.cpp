// The playbooks page's list of 500 playbooks, from the service's answer to the
// first paint (rows with their captions, counts and icons), against a bare
// QListView of 500 plain two-line rows in the same run, offscreen (goal: at
// most 1.5×). Each measure is the median of its repeats, the sides interleaved.
//
//   bench_playbooks_page [repeats=15]

#include "playbooks/PlaybookIconStore.h"
#include "playbooks/PlaybooksClient.h"
#include "playbooks/PlaybooksPageModel.h"
#include "playbooks/views/PlaybookListView.h"
#include "playbooks/views/PlaybookSymbol.h"
#include "playbooks/views/PlaybooksPage.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kPlaybooks = 500;

QList<VantorixPlaybook> samplePlaybooks()
{
    QList<VantorixPlaybook> list;
    for (int i = 0; i < kPlaybooks; ++i) {
        VantorixPlaybook p;
        p.id = QStringLiteral("pb-%1").arg(i);
        p.name = QStringLiteral("Playbook number %1").arg(i);
        p.description = QStringLiteral("Replies and follow-ups for case %1").arg(i);
        p.example_count = i * 7;
        p.trigger_phrases = QStringList{QStringLiteral("reply"), QStringLiteral("follow up")};
        p.created_at = QStringLiteral("2025-11-01T08:00:00.000Z");
        p.updated_at =
            QDateTime(QDate(2026, 1, 1).addDays(-(i % 40)), QTime(9, 0), Qt::UTC).toString(Qt::ISODateWithMs);
        list << p;
    }
    return list;
}

// The list answers at once; the page's other calls are not made here.
class AnsweringClient : public PlaybooksClient {
public:
    QList<VantorixPlaybook> list = samplePlaybooks();
    QCoro::Task<QList<VantorixPlaybook>> fetchPlaybooks() override
    {
        QList<VantorixPlaybook> copy = list;
        co_return copy;
    }
    QCoro::Task<VantorixPlaybook> fetchPlaybook(QString) override { throw std::logic_error("not in the bench"); }
    QCoro::Task<VantorixPlaybook> createPlaybook(QString) override { throw std::logic_error("not in the bench"); }
    QCoro::Task<VantorixPlaybook> renamePlaybook(QString, QString) override
    {
        throw std::logic_error("not in the bench");
    }
    QCoro::Task<void> updatePlaybook(QString, QString, std::optional<QString>, std::optional<QString>,
                                     std::optional<QStringList>) override
    {
        throw std::logic_error("not in the bench");
    }
    QCoro::Task<void> deletePlaybook(QString) override { throw std::logic_error("not in the bench"); }
    QCoro::Task<VantorixPlaybookExample> addExample(QString, QString) override
    {
        throw std::logic_error("not in the bench");
    }
    QCoro::Task<VantorixPlaybookExample> updateExample(QString, QString, QString) override
    {
        throw std::logic_error("not in the bench");
    }
    QCoro::Task<void> deleteExample(QString, QString) override { throw std::logic_error("not in the bench"); }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Answer to first paint of the page (its icon store over a few stored icons).
double pageOnce(AnsweringClient &client)
{
    UserDefaults defaults;
    ManualClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    PlaybookIconStore icons(defaults, &playbooksymbol::isKnown);
    for (int i = 0; i < kPlaybooks; i += 3)
        icons.setSymbol(i % 2 ? QStringLiteral("envelope") : QStringLiteral("star"), QStringLiteral("pb-%1").arg(i));
    PlaybooksPageModel model({client, icons, clock, nullptr, {}, {}});
    PlaybooksPage page(model);
    page.resize(900, 700);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    // Coming on screen loads the list; the answer arrives at once.
    QElapsedTimer timer;
    timer.start();
    page.show();
    // The rows are made on the turn after the answer.
    const auto listed = [&page] {
        for (PlaybookListView *list : page.findChildren<PlaybookListView *>())
            if (list->isVisible() && list->rowsModel().rowCount() == kPlaybooks)
                return true;
        return false;
    };
    while (model.isLoading() || !listed())
        QCoreApplication::processEvents();
    page.repaint();
    return timer.nsecsElapsed() / 1e6;
}

double listViewOnce(const AnsweringClient &client)
{
    QElapsedTimer timer;
    timer.start();
    QStringList rows;
    rows.reserve(kPlaybooks);
    for (const VantorixPlaybook &p : client.list)
        rows << p.name + QLatin1Char('\n') + *p.description;
    QStringListModel model(rows);
    QListView view;
    view.setModel(&model);
    view.resize(900, 700);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QCoreApplication::processEvents();
    view.repaint();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    AnsweringClient client;
    QList<double> page, list;
    for (int i = 0; i < repeats; ++i) {
        page << pageOnce(client);
        list << listViewOnce(client);
    }
    const double p = median(page), l = median(list);
    std::printf("playbooks page, 500 rows, answer to first paint: %.2f ms\n", p);
    std::printf("QListView, 500 two-line rows, to first paint:    %.2f ms\n", l);
    std::printf("ratio: %.2fx (goal: at most 1.5x)\n", l > 0 ? p / l : 0.0);
    return 0;
}
