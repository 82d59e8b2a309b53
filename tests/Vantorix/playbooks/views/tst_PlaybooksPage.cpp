// The playbooks page painted offscreen over its model and a service in
// memory: the list's rows with their icons, counts and captions, creating a
// playbook from the inline row with Return, the icon picker, the question
// before a deletion, the opened playbook's details form and examples, and
// the buttons that stay disabled for blank text.

#include "../FakePlaybooksClient.h"

#include "playbooks/PlaybookIconStore.h"
#include "playbooks/PlaybooksPageModel.h"
#include "playbooks/views/PlaybookActionButton.h"
#include "playbooks/views/PlaybookExampleRow.h"
#include "playbooks/views/PlaybookIconButton.h"
#include "playbooks/views/PlaybookIconCell.h"
#include "playbooks/views/PlaybookListView.h"
#include "playbooks/views/PlaybookSymbol.h"
#include "playbooks/views/PlaybooksPage.h"
#include "settings/components/views/RowIconButton.h"
#include "settings/views/DesktopPageHeader.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

VantorixPlaybook listed(const QString &id, const QString &name, qint64 count, const QString &updated)
{
    VantorixPlaybook p;
    p.id = id;
    p.name = name;
    p.example_count = count;
    p.created_at = QStringLiteral("2026-01-01T08:00:00Z");
    p.updated_at = updated;
    return p;
}

template<class T>
T *buttonTitled(QWidget *root, const QString &title)
{
    for (T *b : root->findChildren<T *>())
        if (b->text() == title && b->isVisible())
            return b;
    return nullptr;
}

QList<PlaybookExampleRow *> shownExamples(QWidget *page)
{
    QList<PlaybookExampleRow *> shown;
    for (PlaybookExampleRow *row : page->findChildren<PlaybookExampleRow *>())
        if (row->isVisible())
            shown << row;
    return shown;
}

// Clicks the shown button of that title once the page has it.
template<class T>
bool clickTitled(QWidget *root, const QString &title)
{
    T *button = nullptr;
    if (!QTest::qWaitFor([&] { return (button = buttonTitled<T>(root, title)) != nullptr; }, 3000))
        return false;
    button->click();
    return true;
}

// One row the list draws: what it shows, and its controls.
struct ShownPlaybookRow {
    PlaybookListView *view;
    int row;
    QModelIndex index() const { return view->rowsModel().index(row, 0); }
    QString text(int role) const { return index().data(role).toString(); }
    VantorixPlaybook playbook() const { return view->rowsModel().rows().at(row).playbook; }
    QString symbol() const { return text(PlaybookRowsModel::SymbolRole); }
    QString countText() const { return text(PlaybookRowsModel::CountRole); }
    QString caption() const { return text(PlaybookRowsModel::CaptionRole); }
    QString toolTip() const { return text(Qt::ToolTipRole); }
    // The pointer over the row, then its delete button.
    void clickDelete() const
    {
        QTest::mouseMove(view->viewport(), view->visualRect(index()).center());
        view->setHoveredRow(row);
        view->deleteButton()->click();
    }
    void click(QPoint at) const
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index()).topLeft() + at);
    }
};

struct ViewRig {
    FakePlaybooksClient client;
    UserDefaults defaults;
    ManualClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC)};
    NotificationCenter notifications;
    PlaybookIconStore icons{defaults, &playbooksymbol::isKnown};
    PlaybooksPageModel model{{client, icons, clock, &notifications, [] { return QStringLiteral("Menu"); }, {}}};
    std::unique_ptr<PlaybooksPage> page;

    void show()
    {
        model.setTimeZone(QTimeZone::utc());
        model.setLocale(QLocale(QStringLiteral("en_US")));
        page = std::make_unique<PlaybooksPage>(model);
        page->resize(900, 700);
        page->show();
        QTRY_VERIFY(!model.isLoading());
        QTest::qWait(5);
    }
    // The list on screen (a rebuilt list goes on the next turn), and its rows.
    PlaybookListView *list() const
    {
        for (PlaybookListView *view : page->findChildren<PlaybookListView *>())
            if (view->isVisible())
                return view;
        return nullptr;
    }
    QList<ShownPlaybookRow> rows() const
    {
        QList<ShownPlaybookRow> shown;
        if (PlaybookListView *view = list())
            for (int i = 0; i < view->rowsModel().rowCount(); ++i)
                shown << ShownPlaybookRow{view, i};
        return shown;
    }
};

} // namespace

class PlaybooksPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsShowIconCountAndCaption()
    {
        ViewRig rig;
        rig.client.stored = {listed("a", "Alpha", 1234, "2026-01-01T08:00:00.500Z"),
                             listed("b", "Beta", 0, "2025-12-31T10:00:00Z")};
        rig.client.stored[0].trigger_phrases = QStringList{"a", "b"};
        rig.icons.setSymbol(QStringLiteral("globe"), QStringLiteral("a"));
        rig.show();
        QTRY_COMPARE(rig.rows().size(), 2);
        const ShownPlaybookRow alpha = rig.rows().at(0);
        QCOMPARE(alpha.symbol(), QStringLiteral("globe"));
        QCOMPARE(alpha.countText(), QStringLiteral("1,234 examples"));
        QCOMPARE(alpha.caption(), QStringLiteral("Created today"));
        QCOMPARE(alpha.toolTip(), QStringLiteral("Trigger phrases: a, b"));
        QCOMPARE(PlaybookRowDelegate::countRect(alpha.view->visualRect(alpha.index())).width(), 110);
        const ShownPlaybookRow beta = rig.rows().at(1);
        QCOMPARE(beta.symbol(), QStringLiteral("doc.text"));
        QCOMPARE(beta.countText(), QStringLiteral("No examples yet"));
        QCOMPARE(beta.caption(), QStringLiteral("Edited yesterday"));
        QVERIFY(!rig.page->grab().isNull());
    }

    void theEmptyStateAndTheFirstLoadsError()
    {
        ViewRig rig;
        rig.client.failing.insert(QStringLiteral("GET /vantorix/playbooks"), 500);
        rig.show();
        QTRY_VERIFY(buttonTitled<QPushButton>(rig.page.get(), QStringLiteral("Retry")));
        bool shown = false;
        for (QLabel *l : rig.page->findChildren<QLabel *>())
            shown |= l->text() == QStringLiteral("HTTP error: 500") && l->isVisible();
        QVERIFY(shown);
        rig.client.failing.clear();
        QVERIFY(clickTitled<QPushButton>(rig.page.get(), QStringLiteral("Retry")));
        QTRY_VERIFY(buttonTitled<PlaybookActionButton>(rig.page.get(), QStringLiteral("New playbook")));
        QTRY_VERIFY(!buttonTitled<QPushButton>(rig.page.get(), QStringLiteral("Retry")));
    }

    void creatingWithAnIconAndReturn()
    {
        ViewRig rig;
        rig.show();
        QVERIFY(clickTitled<PlaybookActionButton>(rig.page.get(), QStringLiteral("New playbook")));
        QLineEdit *field = nullptr;
        QTRY_VERIFY((field = rig.page->findChild<QLineEdit *>(QStringLiteral("playbookNameField"))));
        QCOMPARE(field->placeholderText(), QStringLiteral("Name the new playbook"));
        PlaybookActionButton *create = nullptr;
        QTRY_VERIFY((create = buttonTitled<PlaybookActionButton>(rig.page.get(), QStringLiteral("Create"))));
        QVERIFY(!create->isEnabled());
        QTest::keyClicks(field, QStringLiteral("   "));
        QVERIFY(!create->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        QTest::qWait(10);
        QVERIFY(!rig.client.calls.contains(QStringLiteral("POST /vantorix/playbooks")));
        field->clear();
        QTest::keyClicks(field, QStringLiteral("Sales follow-up"));
        QVERIFY(create->isEnabled());
        // The icon picker: 28 cells, "doc.text" marked; a pick closes it.
        auto *icon = field->parentWidget()->findChild<PlaybookIconButton *>();
        icon->click();
        QTRY_VERIFY(icon->pickerWindow());
        QPointer<QWidget> picker = icon->pickerWindow();
        const QList<PlaybookIconCell *> cells = picker->findChildren<PlaybookIconCell *>();
        QCOMPARE(cells.size(), 28);
        QCOMPARE(cells.first()->isOn(), true);
        for (PlaybookIconCell *cell : cells)
            if (cell->choice().symbol == QStringLiteral("envelope"))
                cell->click();
        QTRY_VERIFY(!picker || !picker->isVisible());
        QCOMPARE(rig.model.newPlaybookIcon(), QStringLiteral("envelope"));
        QTRY_VERIFY((field = rig.page->findChild<QLineEdit *>(QStringLiteral("playbookNameField"))));
        QCOMPARE(field->text(), QStringLiteral("Sales follow-up"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(rig.rows().size(), 1);
        QCOMPARE(rig.rows().first().playbook().name, QStringLiteral("Sales follow-up"));
        QCOMPARE(rig.icons.symbols().value(rig.rows().first().playbook().id), QStringLiteral("envelope"));
    }

    void escapeCancelsTheNameRow()
    {
        ViewRig rig;
        rig.show();
        QVERIFY(clickTitled<PlaybookActionButton>(rig.page.get(), QStringLiteral("New playbook")));
        QLineEdit *field = nullptr;
        QTRY_VERIFY((field = rig.page->findChild<QLineEdit *>(QStringLiteral("playbookNameField"))));
        QTest::keyClicks(field, QStringLiteral("x"));
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!rig.page->findChild<QLineEdit *>(QStringLiteral("playbookNameField")));
        QVERIFY(!rig.model.showInlineAdd());
    }

    // Esc in an example's editor cancels it as Cancel does: the new
    // example's and an example being edited.
    void escapeCancelsTheExampleEditors()
    {
        ViewRig rig;
        rig.client.stored = {listed("a", "Alpha", 0, "2026-01-01T08:00:00Z")};
        VantorixPlaybookExample e;
        e.id = QStringLiteral("e1");
        e.input = QStringLiteral("in");
        e.output = QStringLiteral("out");
        rig.client.stored[0].examples = QList<VantorixPlaybookExample>{e};
        rig.show();
        QTRY_COMPARE(rig.rows().size(), 1);
        rig.rows().first().click(QPoint(60, 20));
        QTRY_VERIFY(shownExamples(rig.page.get()).value(0));
        QVERIFY(clickTitled<PlaybookActionButton>(rig.page.get(), QStringLiteral("Add example")));
        QPlainTextEdit *text = nullptr;
        QTRY_VERIFY((text = rig.page->findChild<QPlainTextEdit *>(QStringLiteral("newExampleText"))));
        QTest::keyClicks(text, QStringLiteral("draft"));
        QTest::keyClick(text, Qt::Key_Escape);
        QTRY_VERIFY(!rig.page->findChild<QPlainTextEdit *>(QStringLiteral("newExampleText")));
        QVERIFY(!rig.model.showAddExample());
        QVERIFY(rig.client.exampleTexts.isEmpty());

        rig.model.beginEditingExample(e);
        QTRY_VERIFY((text = rig.page->findChild<QPlainTextEdit *>(QStringLiteral("editingExampleText"))));
        QTest::keyClick(text, Qt::Key_Escape);
        QTRY_VERIFY(!rig.page->findChild<QPlainTextEdit *>(QStringLiteral("editingExampleText")));
        QVERIFY(!rig.model.editingExampleId().has_value());
    }

    void deletingAsksFirst()
    {
        ViewRig rig;
        rig.client.stored = {listed("a", "Alpha", 0, "2026-01-01T08:00:00Z")};
        rig.show();
        QTRY_COMPARE(rig.rows().size(), 1);
        rig.rows().first().clickDelete();
        QTRY_VERIFY(rig.page->deleteQuestion());
        QCOMPARE(rig.page->deleteQuestion()->text(), QStringLiteral("Delete \u201CAlpha\u201D?"));
        QPushButton *cancel = nullptr;
        QTRY_VERIFY((cancel = buttonTitled<QPushButton>(rig.page->deleteQuestion(), QStringLiteral("Cancel"))));
        QCOMPARE(rig.page->deleteQuestion()->informativeText(),
                 QStringLiteral("This deletes the playbook and its examples. It can't be undone."));
        cancel->click();
        QTRY_VERIFY(!rig.model.pendingDelete());
        QCOMPARE(rig.client.stored.size(), 1);
        rig.rows().first().clickDelete();
        QTRY_VERIFY(rig.page->deleteQuestion());
        QPushButton *remove = nullptr;
        QTRY_VERIFY((remove = buttonTitled<QPushButton>(rig.page->deleteQuestion(), QStringLiteral("Delete"))));
        remove->click();
        QTRY_VERIFY(rig.client.stored.isEmpty());
        QTRY_VERIFY(rig.rows().isEmpty());
    }

    void everyChoiceIsDrawn()
    {
        for (const auto &row : PlaybookIconStore::choiceRows())
            for (const auto &choice : row)
                QVERIFY2(playbooksymbol::isKnown(choice.symbol), qPrintable(choice.symbol));
    }

    void anOpenedPlaybookEditsDetailsAndExamples()
    {
        ViewRig rig;
        rig.client.stored = {listed("a", "Alpha", 0, "2026-01-01T08:00:00Z")};
        VantorixPlaybookExample e;
        e.id = QStringLiteral("e1");
        e.input = QStringLiteral("in");
        e.output = QStringLiteral("out");
        rig.client.stored[0].examples = QList<VantorixPlaybookExample>{e};
        rig.show();
        QTRY_COMPARE(rig.rows().size(), 1);
        rig.rows().first().click(QPoint(60, 20));
        QTRY_VERIFY(shownExamples(rig.page.get()).value(0));
        QVERIFY(shownExamples(rig.page.get()).value(0)->showsOutput());
        DesktopPageHeader *header = nullptr;
        QTRY_VERIFY(([&] {
            for (DesktopPageHeader *h : rig.page->findChildren<DesktopPageHeader *>())
                if (h->isVisible() && h->title() == QStringLiteral("Alpha"))
                    header = h;
            return header != nullptr;
        }()));
        QCOMPARE(header->title(), QStringLiteral("Alpha"));
        QCOMPARE(header->subtitleLabel()->text(), QStringLiteral("1 example \u00B7 Created today"));
        QVERIFY(clickTitled<PlaybookActionButton>(rig.page.get(), QStringLiteral("Edit details")));
        QLineEdit *triggers = nullptr;
        QTRY_VERIFY((triggers = rig.page->findChild<QLineEdit *>(QStringLiteral("detailTriggers"))));
        QVERIFY(!buttonTitled<PlaybookActionButton>(rig.page.get(), QStringLiteral("Edit details")));
        QTest::keyClicks(triggers, QStringLiteral("follow up, chase"));
        QVERIFY(clickTitled<PlaybookActionButton>(rig.page.get(), QStringLiteral("Save")));
        QTRY_COMPARE(rig.client.updates.size(), 1);
        QCOMPARE(rig.client.updates.first().triggers, std::optional<QStringList>({"follow up", "chase"}));
        QTRY_VERIFY(!rig.page->findChild<QLineEdit *>(QStringLiteral("detailTriggers")));
        // Examples: "Add" stays off for blanks; the text goes out trimmed.
        QVERIFY(clickTitled<PlaybookActionButton>(rig.page.get(), QStringLiteral("Add example")));
        QPlainTextEdit *text = nullptr;
        QTRY_VERIFY((text = rig.page->findChild<QPlainTextEdit *>(QStringLiteral("newExampleText"))));
        PlaybookActionButton *add = nullptr;
        QTRY_VERIFY((add = buttonTitled<PlaybookActionButton>(rig.page.get(), QStringLiteral("Add"))));
        text->setPlainText(QStringLiteral("  \n"));
        QVERIFY(!add->isEnabled());
        text->setPlainText(QStringLiteral(" Thanks for the call \n"));
        QVERIFY(add->isEnabled());
        add->click();
        QList<PlaybookExampleRow *> examples;
        QTRY_COMPARE((examples = shownExamples(rig.page.get())).size(), 2);
        QCOMPARE(rig.client.exampleTexts, QStringList{"Thanks for the call"});
        QVERIFY(!examples.last()->showsOutput());
    }
};

VANTORIX_TEST(PlaybooksPageTest)
#include "tst_PlaybooksPage.moc"
