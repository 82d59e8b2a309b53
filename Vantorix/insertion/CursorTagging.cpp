#include "insertion/CursorTagging.h"

#include "insertion/TextCount.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace cursortagging {

namespace {

const QRegularExpression &fileNamePattern()
{
    static const QRegularExpression pattern = [] {
        QStringList extensions = {
            QStringLiteral("swift"),      QStringLiteral("ts"),        QStringLiteral("tsx"),
            QStringLiteral("js"),         QStringLiteral("jsx"),       QStringLiteral("py"),
            QStringLiteral("rs"),         QStringLiteral("go"),        QStringLiteral("java"),
            QStringLiteral("kt"),         QStringLiteral("rb"),        QStringLiteral("cpp"),
            QStringLiteral("c"),          QStringLiteral("h"),         QStringLiteral("hpp"),
            QStringLiteral("cs"),         QStringLiteral("php"),       QStringLiteral("vue"),
            QStringLiteral("svelte"),     QStringLiteral("html"),      QStringLiteral("css"),
            QStringLiteral("scss"),       QStringLiteral("less"),      QStringLiteral("json"),
            QStringLiteral("yaml"),       QStringLiteral("yml"),       QStringLiteral("toml"),
            QStringLiteral("xml"),        QStringLiteral("sql"),       QStringLiteral("sh"),
            QStringLiteral("bash"),       QStringLiteral("zsh"),       QStringLiteral("md"),
            QStringLiteral("mdx"),        QStringLiteral("txt"),       QStringLiteral("env"),
            QStringLiteral("lock"),       QStringLiteral("config"),    QStringLiteral("conf"),
            QStringLiteral("ini"),        QStringLiteral("tf"),        QStringLiteral("hcl"),
            QStringLiteral("dockerfile"), QStringLiteral("makefile"),  QStringLiteral("gradle"),
            QStringLiteral("plist"),      QStringLiteral("xcodeproj"), QStringLiteral("pbxproj"),
            QStringLiteral("storyboard"), QStringLiteral("xib"),       QStringLiteral("graphql"),
            QStringLiteral("proto"),      QStringLiteral("csv"),       QStringLiteral("lua"),
            QStringLiteral("r"),          QStringLiteral("m"),         QStringLiteral("mm"),
            QStringLiteral("zig"),        QStringLiteral("ex"),        QStringLiteral("exs"),
            QStringLiteral("erl"),        QStringLiteral("clj"),       QStringLiteral("dart"),
            QStringLiteral("scala"),      QStringLiteral("pl"),        QStringLiteral("pm"),
            QStringLiteral("t"),
        };
        std::sort(extensions.begin(), extensions.end());
        return QRegularExpression(
            QStringLiteral("\\b([\\w./-]+\\.(?:") + extensions.join(QLatin1Char('|')) + QStringLiteral("))\\b"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    }();
    return pattern;
}

// Framework names that look like file names.
const QSet<QString> &frameworkNames()
{
    static const QSet<QString> names = {
        QStringLiteral("next.js"),       QStringLiteral("react.js"),    QStringLiteral("vue.js"),
        QStringLiteral("nuxt.js"),       QStringLiteral("node.js"),     QStringLiteral("deno.js"),
        QStringLiteral("bun.js"),        QStringLiteral("angular.js"),  QStringLiteral("angularjs"),
        QStringLiteral("ember.js"),      QStringLiteral("backbone.js"), QStringLiteral("svelte.js"),
        QStringLiteral("remix.js"),      QStringLiteral("gatsby.js"),   QStringLiteral("nest.js"),
        QStringLiteral("nestjs"),        QStringLiteral("express.js"),  QStringLiteral("fastify.js"),
        QStringLiteral("koa.js"),        QStringLiteral("hapi.js"),     QStringLiteral("meteor.js"),
        QStringLiteral("webpack.js"),    QStringLiteral("rollup.js"),   QStringLiteral("vite.js"),
        QStringLiteral("parcel.js"),     QStringLiteral("esbuild.js"),  QStringLiteral("babel.js"),
        QStringLiteral("eslint.js"),     QStringLiteral("prettier.js"), QStringLiteral("three.js"),
        QStringLiteral("jquery.js"),     QStringLiteral("electron.js"), QStringLiteral("socket.js"),
        QStringLiteral("typescript.ts"), QStringLiteral("python.py"),   QStringLiteral("golang.go"),
        QStringLiteral("rust.rs"),
    };
    return names;
}

} // namespace

bool isEditor(const std::optional<QString> &appName)
{
    return appName && appName->toLower().contains(QLatin1String("cursor"));
}

Detection detect(const QString &text)
{
    Detection d;
    QRegularExpressionMatchIterator it = fileNamePattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (frameworkNames().contains(m.captured(0).toLower()))
            ++d.skipped;
        else
            d.kept << Match{m.capturedStart(0), m.capturedLength(0)};
    }
    return d;
}

QList<Segment> segments(const QString &text, const QList<Match> &matches)
{
    QList<Segment> out;
    qsizetype p = 0;
    for (const Match &m : matches) {
        if (m.start < p || m.start + m.length > text.size())
            continue;
        if (m.start > p)
            out << Segment{text.mid(p, m.start - p), false};
        out << Segment{text.mid(m.start, m.length), true};
        p = m.start + m.length;
    }
    if (p < text.size())
        out << Segment{text.mid(p), false};
    return out;
}

QList<Step> schedule(const QList<Segment> &segments, bool pressReturn)
{
    // Milliseconds throughout, so the sums stay exact.
    QList<Step> steps;
    qint64 t = 250;
    for (int i = 0; i < segments.size(); ++i) {
        const Segment &s = segments[i];
        if (s.isFileTag) {
            steps << Step{t, Step::Kind::AtSign, i};
            t += 600;
            steps << Step{t, Step::Kind::FileName, i};
            const qint64 tab = t + 800 + 100 + 15 * characterCount(s.text);
            steps << Step{tab, Step::Kind::Tab, i};
            t = tab + 300;
        } else {
            steps << Step{t, Step::Kind::Paste, i};
            t += 200;
        }
    }
    steps << Step{t + 50, Step::Kind::Finish, -1};
    if (pressReturn)
        steps << Step{t + 250, Step::Kind::Return, -1};
    return steps;
}

} // namespace cursortagging
