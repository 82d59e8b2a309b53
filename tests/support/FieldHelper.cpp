// A small application for desktop tests: one window with a text field and a
// password field. It reads commands on standard input, one per line, and
// answers each on standard output with one line:
//
//   focus line | focus password   give that field the keyboard focus; "ok"
//   second                        show a second window with a field of its own
//                                 ("second"), raise it and focus that field; "ok"
//   activate                      raise the window and take the input focus; "ok"
//   value line | value password | value second   the field's text, percent-encoded
//   set line <text>               replace the field's text (percent-encoded); "ok"
//   select line                   select the whole text of the field; "ok"
//   returns                       how many times Return was pressed in a field
//   f8s                           how many F8 key presses reached its windows
//   copy text|secret|marked|primary <text>   put the (percent-encoded) text on
//                                 the clipboard: plain, with the password hint
//                                 "secret", with the program's typed-text
//                                 marker, or on the PRIMARY selection only; "ok"
//   copy files <url> …            file URLs, as a file manager copies them; "ok"
//   copy format <type> <data>     one format alone (percent-encoded data); "ok"
//   watch line                    from now on, each change of the field's text
//                                 is told at once, unasked, as a line
//                                 "changed <ns> <text>": the monotonic clock's
//                                 nanoseconds then and the percent-encoded text;
//                                 "ok"
//   copy image <w> <h>            an image of that size (a pattern that
//                                 testsupport::helperImage() draws too) as an
//                                 application copies a picture; "ok"
//   dropped                       the last drop on the main window: its
//                                 formats joined by ",", then a space and its
//                                 percent-encoded URLs joined by ","; "none"
//                                 before any drop
//   geometry                      the main window's "x y width height" on the screen
//   quit
//
// Above the fields is the label "Shopping list".
// Options: --class <name> sets the window class (the application name),
// --title <text> the first window's title ("Field helper").
// It prints "ready <pid>" once its window is mapped and exposed (on X, once the
// window manager has shown it), and it has asked for the input focus then; a
// test that needs the window in front waits for that itself.

#include "support/HelperImage.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
// Counts the F8 presses that reach the helper, whichever widget has the focus.
class F8Counter : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Each press reaches the window and the focused widget: count it once, at the window.
        if (event->type() == QEvent::KeyPress && watched->isWindowType()
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F8)
            ++presses;
        return false;
    }
};
// Takes every drag over the window and keeps what the last drop carried.
class DropTaker : public QObject {
public:
    QByteArray last = "none";
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            static_cast<QDropEvent *>(event)->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            QByteArrayList urls;
            for (const QUrl &url : drop->mimeData()->urls())
                urls << QUrl::toPercentEncoding(url.toString());
            last = drop->mimeData()->formats().join(QLatin1Char(',')).toUtf8() + ' ' + urls.join(',');
            drop->acceptProposedAction();
            return true;
        }
        return false;
    }
};
} // namespace

int main(int argc, char **argv)
{
    QString windowClass = QStringLiteral("fieldhelper");
    QString title = QStringLiteral("Field helper");
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--class") == 0)
            windowClass = QString::fromLocal8Bit(argv[i + 1]);
        else if (qstrcmp(argv[i], "--title") == 0)
            title = QString::fromUtf8(argv[i + 1]);
    }
    QApplication::setApplicationName(windowClass);
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Shopping list"), &window));
    auto *line = new QLineEdit(&window);
    line->setObjectName(QStringLiteral("line"));
    line->setAccessibleName(QStringLiteral("Message"));
    auto *password = new QLineEdit(&window);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(line);
    layout->addWidget(password);
    int returns = 0;
    F8Counter f8s;
    app.installEventFilter(&f8s);
    QObject::connect(line, &QLineEdit::returnPressed, [&] { ++returns; });
    QObject::connect(password, &QLineEdit::returnPressed, [&] { ++returns; });
    DropTaker drops;
    window.setAcceptDrops(true);
    window.installEventFilter(&drops);
    window.resize(400, 120);
    window.show();
    window.activateWindow();
    line->setFocus();

    auto say = [](const QByteArray &text) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    QWidget secondWindow;
    secondWindow.setWindowTitle(QStringLiteral("Field helper, second window"));
    auto *secondLayout = new QVBoxLayout(&secondWindow);
    auto *second = new QLineEdit(&secondWindow);
    second->setObjectName(QStringLiteral("second"));
    second->setAccessibleName(QStringLiteral("Second message"));
    secondLayout->addWidget(second);
    secondWindow.resize(400, 80);
    secondWindow.move(0, 300);

    auto field = [&](const QString &name) {
        if (name == QLatin1String("password"))
            return password;
        if (name == QLatin1String("second"))
            return second;
        return line;
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QList<QLineEdit *> watchedFields;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buf, n);
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString command = QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            const QStringList words = command.split(QLatin1Char(' '));
            const QString verb = words.value(0);
            if (verb == QLatin1String("focus")) {
                window.activateWindow();
                field(words.value(1))->setFocus();
                say("ok");
            } else if (verb == QLatin1String("second")) {
                secondWindow.show();
                secondWindow.raise();
                secondWindow.activateWindow();
                second->setFocus();
                say("ok");
            } else if (verb == QLatin1String("activate")) {
                window.raise();
                window.activateWindow();
                say("ok");
            } else if (verb == QLatin1String("value")) {
                say(QUrl::toPercentEncoding(field(words.value(1))->text()));
            } else if (verb == QLatin1String("set")) {
                field(words.value(1))->setText(QUrl::fromPercentEncoding(words.value(2).toUtf8()));
                say("ok");
            } else if (verb == QLatin1String("select")) {
                field(words.value(1))->selectAll();
                say("ok");
            } else if (verb == QLatin1String("returns")) {
                say(QByteArray::number(returns));
            } else if (verb == QLatin1String("f8s")) {
                say(QByteArray::number(f8s.presses));
            } else if (verb == QLatin1String("copy")) {
                const QString kind = words.value(1);
                auto *data = new QMimeData;
                const QString text = QUrl::fromPercentEncoding(words.value(2).toUtf8());
                QClipboard::Mode mode = QClipboard::Clipboard;
                if (kind == QLatin1String("files")) {
                    QList<QUrl> urls;
                    QByteArray gnome("copy");
                    for (const QString &w : words.mid(2)) {
                        urls << QUrl::fromEncoded(QUrl::fromPercentEncoding(w.toUtf8()).toUtf8());
                        gnome += '\n' + urls.last().toEncoded();
                    }
                    data->setUrls(urls);
                    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
                } else if (kind == QLatin1String("image")) {
                    data->setImageData(testsupport::helperImage(words.value(2).toInt(), words.value(3).toInt()));
                } else if (kind == QLatin1String("format")) {
                    data->setData(words.value(2), QUrl::fromPercentEncoding(words.value(3).toUtf8()).toUtf8());
                } else {
                    data->setText(text);
                    if (kind == QLatin1String("secret"))
                        data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
                    if (kind == QLatin1String("marked"))
                        data->setData(QStringLiteral("com.marrowfen.typed-text"), "1");
                    if (kind == QLatin1String("primary"))
                        mode = QClipboard::Selection;
                }
                QApplication::clipboard()->setMimeData(data, mode);
                say("ok");
            } else if (verb == QLatin1String("watch")) {
                QLineEdit *watched = field(words.value(1));
                if (!watchedFields.contains(watched)) {
                    watchedFields << watched;
                    QObject::connect(watched, &QLineEdit::textChanged, watched, [say](const QString &text) {
                        timespec now{};
                        clock_gettime(CLOCK_MONOTONIC, &now);
                        say("changed " + QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec) + ' '
                            + QUrl::toPercentEncoding(text));
                    });
                }
                say("ok");
            } else if (verb == QLatin1String("geometry")) {
                const QRect g(window.mapToGlobal(QPoint(0, 0)), window.size());
                say(QByteArray::number(g.x()) + ' ' + QByteArray::number(g.y()) + ' ' + QByteArray::number(g.width())
                    + ' ' + QByteArray::number(g.height()));
            } else if (verb == QLatin1String("dropped")) {
                say(drops.last);
            } else if (verb == QLatin1String("quit")) {
                app.quit();
            } else {
                say("unknown");
            }
        }
    });
    // Exposure has no signal of its own: it is looked at every 10 ms until it
    // is there.
    QTimer exposed;
    exposed.setInterval(10);
    QObject::connect(&exposed, &QTimer::timeout, [&] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        exposed.stop();
        say("ready " + QByteArray::number(qint64(::getpid())));
    });
    exposed.start();
    return app.exec();
}
