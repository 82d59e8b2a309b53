// Writes a PDF for desktop tests with Qt's own PDF writer: one page for each
// argument after the file, each line of it (split at "\n") drawn as a line of
// selectable text.
//
//   vantorix_pdf_fixture <out.pdf> <page text> [<page text> ...]
//
// Drawing text needs a GUI application, which the desktop tests' own process
// is not, so they run this; it needs no display (the offscreen platform).

#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: vantorix_pdf_fixture <out.pdf> <page text> [<page text> ...]\n");
        return 2;
    }
    QPdfWriter writer(arguments.at(1));
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setTitle(QStringLiteral("Fixture"));
    QPainter painter(&writer);
    if (!painter.isActive())
        return 1;
    QFont font = painter.font();
    font.setPointSize(12);
    painter.setFont(font);
    const int lineHeight = painter.fontMetrics().height() * 3 / 2;
    for (qsizetype page = 2; page < arguments.size(); ++page) {
        if (page > 2)
            writer.newPage();
        int y = lineHeight * 2;
        for (const QString &line : arguments.at(page).split(QLatin1Char('\n'))) {
            painter.drawText(lineHeight, y, line);
            y += lineHeight;
        }
    }
    return painter.end() ? 0 : 1;
}
