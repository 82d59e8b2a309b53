// Voice commands' own costs against same-run baselines:
//  1. per partial transcript, the command prefilter and the candidate
//     applications over a catalogue of 200 names, against a bare
//     case-insensitive search of the 200 names in the partial;
//  2. per classification, the client's round trip to the classification
//     stand-in on loopback (body, key, deadline, answer checks), against a
//     bare POST of the same bytes through a plain network manager.
// Goals: under 50 µs per partial; under 3 ms above the bare round trip.

#include "voicecommands/CommandPrefilter.h"
#include "voicecommands/RouterCatalogues.h"
#include "voicecommands/TallyformClient.h"
#include "voicecommands/TallyformRequestBody.h"

#include "devservice/tallyform/TallyformStandIn.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

AppCatalogue catalogueOf(int count)
{
    static const char *stems[] = {"Studio",   "Editor",   "Player",  "Viewer", "Manager", "Notes", "Mail",   "Chat",
                                  "Calendar", "Terminal", "Browser", "Maps",   "Photos",  "Music", "Monitor"};
    AppCatalogue c;
    for (int i = 0; i < count; ++i) {
        const QString name = i < 28
            ? routercatalogues::commonApplications().value(i)
            : QStringLiteral("%1 %2 %3").arg(QLatin1String(stems[i % 15])).arg(QChar('A' + i % 26)).arg(i);
        c.entries.insert(name.isEmpty() ? QStringLiteral("App %1").arg(i) : name,
                         QStringLiteral("/usr/share/applications/app%1.desktop").arg(i));
    }
    return c;
}

// A partial transcript as it grows, word by word.
QStringList partialsOf(const QStringList &sentences)
{
    QStringList out;
    for (const QString &s : sentences) {
        const QStringList words = s.split(QLatin1Char(' '));
        for (qsizetype n = 1; n <= words.size(); ++n)
            out << words.mid(0, n).join(QLatin1Char(' '));
    }
    return out;
}

void partials(int rounds)
{
    const AppCatalogue catalogue = catalogueOf(routercatalogues::kMaxApplications);
    const QStringList names = catalogue.names();
    const QStringList partialTexts = partialsOf(
        {QStringLiteral("open the terminal and go to the projects folder"),
         QStringLiteral("please tell Sarah that I will be ten minutes late for the meeting this afternoon"),
         QStringLiteral("switch to Studio C 54 and turn the volume up a little"),
         QStringLiteral("so the quarterly numbers look fine but we should talk about the hiring plan next week")});
    std::vector<double> ours, prefilter, candidates, bare;
    volatile qsizetype sink = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (const QString &p : partialTexts)
            sink = sink + commandprefilter::looksLikeVoiceCommand(p, names);
        const double a = double(t.nsecsElapsed()) / 1000.0 / double(partialTexts.size());
        t.restart();
        for (const QString &p : partialTexts)
            sink = sink + routercatalogues::candidateApps(catalogue, p).size();
        const double b = double(t.nsecsElapsed()) / 1000.0 / double(partialTexts.size());
        prefilter.push_back(a);
        candidates.push_back(b);
        ours.push_back(a + b);
        t.restart();
        for (const QString &p : partialTexts)
            for (const QString &n : names)
                sink = sink + p.contains(n, Qt::CaseInsensitive);
        bare.push_back(double(t.nsecsElapsed()) / 1000.0 / double(partialTexts.size()));
    }
    const double o = median(ours), b = median(bare);
    std::printf("per partial (%lld partials, 200 names, %d rounds): ours %.2f µs (prefilter %.2f, candidates %.2f), "
                "bare search %.2f µs, ratio %.2f\n",
                static_cast<long long>(partialTexts.size()), rounds, o, median(prefilter), median(candidates), b,
                o / b);
}

QCoro::Task<> classifications(int count, bool &done)
{
    devservice::TallyformStandIn standIn;
    if (!standIn.start()) {
        std::printf("the classification stand-in did not start\n");
        done = true;
        co_return;
    }
    QtScheduler scheduler;
    SystemClock clock;
    TallyformClient client(standIn.origin(), clock, scheduler);
    QNetworkAccessManager bare;
    bare.setProxy(QNetworkProxy::NoProxy);
    const QString key = standIn.validKeys.first();
    const AppCatalogue catalogue = catalogueOf(routercatalogues::kMaxApplications);
    std::vector<double> ours, plain;
    for (int i = 0; i < count + 10; ++i) {
        const QString utterance = i % 2 ? QStringLiteral("open calculator") : QStringLiteral("volume up please");
        QElapsedTimer t;
        t.start();
        const QJsonObject body = tallyformbody::classification(
            QStringLiteral("orvel-latest"), utterance, VoiceRouteContext{},
            routercatalogues::candidateApps(catalogue, utterance), {}, {});
        auto send = client.sendClassification(body, key);
        const QJsonObject answers = co_await std::move(send);
        const double oursMs = double(t.nsecsElapsed()) / 1e6;
        if (answers.isEmpty())
            std::printf("empty answers\n");

        const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
        QNetworkRequest request(client.endpoint());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
        t.restart();
        QNetworkReply *reply = bare.post(request, payload);
        co_await reply;
        const QByteArray answer = reply->readAll();
        const double plainMs = double(t.nsecsElapsed()) / 1e6;
        reply->deleteLater();
        if (answer.isEmpty())
            std::printf("empty bare answer\n");
        if (i >= 10) { // the first ones open the connections
            ours.push_back(oursMs);
            plain.push_back(plainMs);
        }
    }
    const double o = median(ours), p = median(plain);
    std::printf("per classification (%d, median): client %.3f ms, bare POST %.3f ms, own time %.3f ms\n", count, o, p,
                o - p);
    done = true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 300;
    partials(rounds);
    bool done = false;
    classifications(count, done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return 0;
}
