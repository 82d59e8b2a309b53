// The components the desktop window's pages share, driven as a user would
// and rendered offscreen: the search field, the header and row buttons, the
// filter chip, the list card, the application icon, the inline text and the
// contact card.

#include "platform/memory/MemorySystemControl.h"
#include "settings/AppIconLookup.h"
#include "settings/InlineEditModel.h"
#include "platform/UserDefaults.h"
#include "settings/components/views/AccountAvatar.h"
#include "settings/components/views/AppNameIcon.h"
#include "home/core/SiteFavicon.h"
#include "settings/core/AccountProfileStore.h"
#include "settings/components/views/ContactCard.h"
#include "settings/components/views/DesktopListCard.h"
#include "settings/components/views/FilterChip.h"
#include "settings/components/views/HeaderIconButton.h"
#include "settings/components/views/InlineEditableText.h"
#include "settings/components/views/RowIconButton.h"
#include "settings/components/views/SearchIconField.h"
#include "settings/core/AppNameKeys.h"
#include "settings/views/WrappedLabel.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QBuffer>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

void hoverComponent(QWidget *w, bool in)
{
    if (in) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w, &leave);
    }
}

// The colour's opacity, as stored in 16 bits, is the given one.
bool nearAlpha(const QColor &colour, double alpha)
{
    return std::abs(colour.alphaF() - alpha) < 0.002;
}

QImage renderComponent(QWidget &w)
{
    w.adjustSize();
    // Without the window's background, so what the widget leaves transparent shows.
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A page behind a component that counts the Escapes reaching it.
class EscapeCountingPage : public QWidget {
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
    }
};

} // namespace

class SettingsComponentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The remembered heights are a label's own, before and after what it
    // measures changes (a stale answer would keep the old height).
    void wrappedLabelMeasuresAsALabel_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << QString();
        QTest::newRow("text") << QStringLiteral("text");
        QTest::newRow("font") << QStringLiteral("font");
        QTest::newRow("margins") << QStringLiteral("margins");
        QTest::newRow("indent") << QStringLiteral("indent");
    }
    void wrappedLabelMeasuresAsALabel()
    {
        QFETCH(QString, change);
        const QString text = QStringLiteral("Write detailed logs to the log file for troubleshooting. Off by default, "
                                            "turn on only when reproducing a bug.");
        WrappedLabel wrapped(text);
        QLabel plain(text);
        plain.setWordWrap(true);
        const QList<int> widths{90, 200, 420, 2000};
        QVERIFY(plain.heightForWidth(90) > plain.heightForWidth(2000));
        for (int width : widths)
            QCOMPARE(wrapped.heightForWidth(width), plain.heightForWidth(width));
        for (QLabel *label : {static_cast<QLabel *>(&wrapped), &plain}) {
            if (change == QLatin1String("text")) {
                label->setText(text.left(20));
            } else if (change == QLatin1String("font")) {
                QFont font = label->font();
                font.setPixelSize(24);
                label->setFont(font);
            } else if (change == QLatin1String("margins")) {
                label->setContentsMargins(40, 6, 40, 6);
            } else if (change == QLatin1String("indent")) {
                label->setIndent(60);
            }
        }
        for (int width : widths)
            QCOMPARE(wrapped.heightForWidth(width), plain.heightForWidth(width));
    }

    void searchOpensFocusesAndCloses_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::addColumn<bool>("closeByEscape");
        QTest::newRow("click, Escape") << false << true;
        QTest::newRow("Ctrl+F, close button") << true << false;
    }
    void searchOpensFocusesAndCloses()
    {
        QFETCH(bool, byShortcut);
        QFETCH(bool, closeByEscape);
        EscapeCountingPage page;
        auto *layout = new QVBoxLayout(&page);
        auto *search = new SearchIconField(QStringLiteral("Search words"), 220, &page);
        layout->addWidget(search);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QVERIFY(!search->isExpanded());
        QVERIFY(search->button()->isVisible());
        QCOMPARE(search->button()->toolTip(), QStringLiteral("Search words"));

        if (byShortcut)
            QTest::keyClick(&page, Qt::Key_F, Qt::ControlModifier);
        else
            QTest::mouseClick(search->button(), Qt::LeftButton);
        QVERIFY(search->isExpanded());
        QVERIFY(search->field()->isVisible());
        QCOMPARE(search->field()->placeholderText(), QStringLiteral("Search words"));
        QTRY_VERIFY(search->hasFieldFocus()); // a turn later, once the field exists
        QVERIFY(nearAlpha(search->outlineColour(), 0.6));
        QCOMPARE(search->outlineColour().rgb(), QColor::fromRgbF(0.14f, 0.45f, 0.95f).rgb());

        QSignalSpy queries(search, &SearchIconField::textChanged);
        QTest::keyClicks(search->field(), QStringLiteral("milk"));
        QCOMPARE(search->text(), QStringLiteral("milk"));
        QCOMPARE(queries.last().at(0).toString(), QStringLiteral("milk"));

        if (closeByEscape)
            QTest::keyClick(search->field(), Qt::Key_Escape);
        else
            QTest::mouseClick(search->closeButton(), Qt::LeftButton);
        QCOMPARE(search->text(), QString());
        QCOMPARE(queries.last().at(0).toString(), QString());
        QVERIFY(!search->isExpanded());
        QVERIFY(!search->hasFieldFocus());
        QCOMPARE(page.escapes, 0); // the field's Escape did not reach the page
        QCOMPARE(search->closeButton()->toolTip(), QStringLiteral("Close search"));
    }

    void searchStaysOpenWithAQuery()
    {
        QWidget page;
        auto *search = new SearchIconField(QStringLiteral("Search what you said"), 220, &page);
        search->setText(QStringLiteral("meeting"));
        QVERIFY(!search->isOpen());
        QVERIFY(search->isExpanded());
        QCOMPARE(search->field()->text(), QStringLiteral("meeting"));
        QVERIFY(search->field()->isVisibleTo(&page));
        QVERIFY(!search->button()->isVisibleTo(&page));
        search->setText(QString());
        QVERIFY(!search->isExpanded());
    }

    void headerAndRowButtonTiles()
    {
        HeaderIconButton refresh(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"), false);
        QCOMPARE(refresh.size(), QSize(28, 28));
        QCOMPARE(refresh.accessibleName(), QStringLiteral("Refresh"));
        QVERIFY(nearAlpha(refresh.tileColour(), 0.05)); // faint at rest
        hoverComponent(&refresh, true);
        QVERIFY(nearAlpha(refresh.tileColour(), 0.09));
        refresh.setOn(true);
        QCOMPARE(refresh.symbolColour().rgb(), QColor::fromRgbF(0.14f, 0.45f, 0.95f).rgb());
        QVERIFY(nearAlpha(refresh.tileColour(), 0.12));

        RowIconButton trash(QStringLiteral("trash"), QStringLiteral("Delete"), true);
        RowIconButton pencil(QStringLiteral("pencil"), QStringLiteral("Edit"), false);
        QCOMPARE(trash.size(), QSize(26, 24));
        QCOMPARE(trash.tileColour().alpha(), 0); // no tile at rest
        QCOMPARE(trash.symbolColour(), pencil.symbolColour());
        QVERIFY(trash.symbolColour() != QColor(Qt::red));
        hoverComponent(&trash, true);
        hoverComponent(&pencil, true);
        QCOMPARE(trash.symbolColour(), QColor(Qt::red));
        QCOMPARE(pencil.symbolColour().rgb(), pencil.palette().color(QPalette::WindowText).rgb());
        QVERIFY(nearAlpha(trash.tileColour(), 0.08));
        // The hovered tile shows in the render, the resting one not.
        const QImage hovered = renderComponent(trash);
        hoverComponent(&trash, false);
        const QImage resting = renderComponent(trash);
        QVERIFY(hovered.pixel(2, 12) != resting.pixel(2, 12));
    }

    void filterChipStates()
    {
        FilterChip chip(QStringLiteral("Today"), false, QStringLiteral("xmark"));
        QSignalSpy clicks(&chip, &QAbstractButton::clicked);
        QCOMPARE(chip.sizeHint().height(), 26);
        QCOMPARE(chip.titleFont().weight(), QFont::Normal);
        QVERIFY(nearAlpha(chip.foreground(), 0.8));
        QVERIFY(nearAlpha(chip.capsuleColour(), 0.045));
        chip.resize(chip.sizeHint());
        QTest::mouseClick(&chip, Qt::LeftButton, {}, chip.rect().center());
        QCOMPARE(clicks.count(), 1);
        QVERIFY(!chip.isOn()); // the page owns the state
        chip.setOn(true);
        QCOMPARE(chip.titleFont().weight(), QFont::DemiBold);
        QCOMPARE(chip.foreground().rgb(), QColor::fromRgbF(0.14f, 0.45f, 0.95f).rgb());
        QVERIFY(chip.isChecked()); // read as selected
        // A click in the corner outside the capsule does nothing.
        QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(1, 1)); // (0, 0) would mean the centre
        QCOMPARE(clicks.count(), 1);
    }

    void listCardClipsRows()
    {
        DesktopListCard card;
        auto *row = new QWidget;
        row->setAutoFillBackground(true);
        QPalette red = row->palette();
        red.setColor(QPalette::Window, Qt::red);
        row->setPalette(red);
        row->setFixedHeight(40);
        card.addRow(row);
        card.addRow(new DesktopListDivider(16));
        auto *second = new QLabel(QStringLiteral("second"));
        card.addRow(second);
        card.resize(200, 100);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QVERIFY(!card.mask().contains(QPoint(0, 0))); // the corner is cut
        QVERIFY(card.mask().contains(QPoint(100, 20)));
        DesktopListSectionTitle title(QStringLiteral("Apps"));
        QCOMPARE(title.contentsMargins().top(), 20);
        QCOMPARE(title.contentsMargins().bottom(), 8);
    }

    void appNameIconPlaceholder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasName");
        QTest::newRow("no name") << QString() << false;
        QTest::newRow("blank name") << QStringLiteral("  ") << true;
        QTest::newRow("unknown app") << QStringLiteral("Zebra Notes") << true;
    }
    void appNameIconPlaceholder()
    {
        QFETCH(QString, name);
        QFETCH(bool, hasName);
        MemorySystemControl system;
        AppIconLookup lookup(system);
        lookup.prepare();
        QTRY_VERIFY(lookup.isIndexReady());
        AppNameIcon icon(hasName ? std::optional<QString>(name) : std::nullopt, 40, lookup);
        QVERIFY(!icon.showsApplicationIcon());
        const QImage image = renderComponent(icon);
        QCOMPARE(image.size(), QSize(40, 40));
        // The placeholder's colour fills the square away from the letter and the corners.
        QCOMPARE(QColor(image.pixel(6, 20)).rgb(), appnamekeys::placeholderColor(name).rgb());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void appNameIconFromAnEntryImage()
    {
        QImage png(16, 16, QImage::Format_ARGB32);
        png.fill(Qt::magenta);
        // A folder of this run's own: suites running side by side share the temporary folder.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("vantorix-component-icon.png"));
        QVERIFY(png.save(file));
        MemorySystemControl system;
        system.installed = {{QStringLiteral("Zebra Notes"), QStringLiteral("/x/zebra.desktop"), file}};
        AppIconLookup lookup(system);
        AppNameIcon icon(QStringLiteral("zebra-notes"), 32, lookup);
        QVERIFY(!icon.showsApplicationIcon()); // placeholder until the index is there
        QTRY_VERIFY(lookup.isIndexReady());
        QTRY_VERIFY(icon.showsApplicationIcon());
        QCOMPARE(QColor(renderComponent(icon).pixel(16, 16)).rgb(), QColor(Qt::magenta).rgb());
    }

    void appNameIconShowsTheSitesFavicon()
    {
        // A white glyph on a clear ground: shown inset on a black tile.
        QImage glyph(32, 32, QImage::Format_ARGB32);
        glyph.fill(Qt::transparent);
        for (int y = 4; y < 28; ++y)
            for (int x = 4; x < 28; ++x)
                glyph.setPixelColor(x, y, Qt::white);
        QByteArray body;
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        glyph.save(&buffer, "PNG");
        ManualClock clock;
        QList<QUrl> asked;
        SiteFavicon favicons(clock, [&asked, body](QUrl url) -> QCoro::Task<SiteFavicon::Answer> {
            asked << url;
            co_return SiteFavicon::Answer{200, body};
        });
        MemorySystemControl system;
        AppIconLookup lookup(system);
        lookup.prepare();
        QTRY_VERIFY(lookup.isIndexReady());
        AppNameIcon icon(QStringLiteral("Slack Beta"), 50, lookup, &favicons);
        // The placeholder asks for the site's icon when it is drawn, and the icon replaces it.
        QCOMPARE(QColor(renderComponent(icon).pixel(3, 25)).rgb(),
                 appnamekeys::placeholderColor(QStringLiteral("Slack Beta")).rgb());
        QTRY_COMPARE(asked, QList<QUrl>{QUrl(QStringLiteral("https://slack.com/favicon.ico"))});
        QTRY_VERIFY(icon.showsFavicon());
        const QImage drawn = renderComponent(icon);
        QCOMPARE(QColor(drawn.pixel(4, 25)).rgb(), QColor(Qt::black).rgb()); // the tile's inset
        QCOMPARE(QColor(drawn.pixel(25, 25)).rgb(), QColor(Qt::white).rgb());
        QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0); // rounded corners
        // A name that stands for no site draws its placeholder and asks nothing.
        AppNameIcon other(QStringLiteral("Zebra Notes"), 40, lookup, &favicons);
        renderComponent(other);
        QVERIFY(!other.showsFavicon());
        QCOMPARE(asked.size(), 1);
    }

    void inlineTextEditsInPlace()
    {
        EscapeCountingPage page;
        auto *layout = new QVBoxLayout(&page);
        QFont font = page.font();
        font.setPixelSize(13);
        auto *word = new InlineEditableText(QStringLiteral("colour"), font, Qt::black, true, &page);
        layout->addWidget(word);
        QStringList received;
        connect(word, &InlineEditableText::changed, word, [&](const QString &v) {
            received << v;
            word->setText(v);
        });
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        QCOMPARE(word->cursor().shape(), Qt::IBeamCursor);
        QTest::mouseClick(word, Qt::LeftButton);
        QVERIFY(word->field()->isVisible());
        QTRY_VERIFY(word->field()->hasFocus());
        QTest::keyClick(word->field(), Qt::Key_S);
        QCOMPARE(received, QStringList{"colours"});
        QTest::keyClick(word->field(), Qt::Key_Escape);
        QCOMPARE(received, (QStringList{"colours", "colour"}));
        QVERIFY(!word->field()->isVisible());
        QCOMPARE(word->label()->text(), QStringLiteral("colour"));
        QCOMPARE(page.escapes, 0); // the page behind stays
        // A second Escape, with nothing being edited, reaches the page.
        page.setFocus();
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(page.escapes, 1);

        InlineEditableText locked(QStringLiteral("locked"), font, Qt::black, false);
        QCOMPARE(locked.cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(&locked, Qt::LeftButton);
        QVERIFY(!locked.model().isEditing());
    }

    void accountAvatarFollowsTheProfile()
    {
        UserDefaults defaults;
        AccountProfileStore profile(defaults);
        AccountAvatar avatar(QStringLiteral("mia@example.com"), 32, profile);
        QCOMPARE(avatar.initial(), QStringLiteral("M")); // no name: the e-mail's letter
        profile.update(QStringLiteral(" \u00e9lise"), std::nullopt, std::nullopt);
        QCOMPARE(avatar.initial(), QStringLiteral("\u00c9"));
        QVERIFY(!avatar.showsPhoto());
        const QImage image = renderComponent(avatar);
        QCOMPARE(image.size(), QSize(32, 32));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // clipped to the circle
        // The gradient runs from cyan at the top-leading side to blue at the bottom-trailing one.
        const QColor early(image.pixel(8, 8));
        const QColor late(image.pixel(24, 24));
        QVERIFY(early.greenF() > late.greenF());
        avatar.setEmail(QString());
        profile.update(std::nullopt, std::nullopt, std::nullopt);
        QCOMPARE(avatar.initial(), QString()); // the gradient alone
    }

    void contactCards_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("numberLine");
        QTest::addColumn<bool>("callable");
        QTest::newRow("with a number") << "Ada"
                                       << "Lovelace"
                                       << ""
                                       << "  +44 20 7946 0000 "
                                       << "Ada Lovelace"
                                       << "+44 20 7946 0000" << true;
        QTest::newRow("blank number") << "Ada"
                                      << ""
                                      << ""
                                      << "   "
                                      << "Ada"
                                      << "No phone number" << false;
        QTest::newRow("organisation only") << ""
                                           << ""
                                           << "Acme"
                                           << "123"
                                           << "Acme"
                                           << "123" << true;
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "Unnamed Contact"
                                 << "No phone number" << false;
    }
    void contactCards()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, organisation);
        QFETCH(QString, phone);
        QFETCH(QString, name);
        QFETCH(QString, numberLine);
        QFETCH(bool, callable);
        ContactInfo contact;
        contact.firstName = first;
        contact.lastName = last;
        contact.organizationName = organisation;
        contact.phoneNumber = phone;
        ContactCard card(contact);
        card.resize(360, 80);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        hoverComponent(&card, false); // wherever the platform puts the pointer
        QCOMPARE(card.nameLabel()->text(), name);
        QCOMPARE(card.numberLabel()->text(), numberLine);
        QCOMPARE(card.numberLabel()->font().italic(), !callable);
        QVERIFY(!card.callButton()->isVisible()); // only while the pointer is on the card
        hoverComponent(&card, true);
        QVERIFY(card.callButton()->isVisible());
        QCOMPARE(card.callButton()->isEnabled(), callable);
        QSignalSpy taps(&card, &ContactCard::tapped);
        QSignalSpy calls(&card, &ContactCard::callRequested);
        QTest::mouseClick(card.callButton(), Qt::LeftButton);
        QCOMPARE(calls.count(), callable ? 1 : 0);
        QCOMPARE(taps.count(), 0);
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(30, 40));
        QCOMPARE(taps.count(), 1);
        // The card keeps the press of its tap: passed on, it would reach the
        // window's drag handle and start moving the window.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 40), card.mapToGlobal(QPointF(30, 40)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&card, &press);
        QVERIFY(press.isAccepted());
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 40), card.mapToGlobal(QPointF(30, 40)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&card, &release);
        hoverComponent(&card, false);
        QVERIFY(!card.callButton()->isVisible());
        QVERIFY(!renderComponent(card).isNull());
    }
};

VANTORIX_TEST(SettingsComponentsTest)
#include "tst_SettingsComponents.moc"
