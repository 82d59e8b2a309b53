// The sub-agents of an agent reply: the count, the rows drawn and their
// levels (unknown parents, self-parents, children before parents, cycles and
// shared ids from the stream), the status line, and the events of a run.

#include "chatviews/AgentTree.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

// "id>parent:status", status r(unning), c(ompleted), f(ailed).
QList<AgentActivityNode> nodesOf(const QStringList &specs)
{
    QList<AgentActivityNode> nodes;
    for (const QString &spec : specs) {
        AgentActivityNode n;
        const QString head = spec.section(':', 0, 0);
        n.id = head.section('>', 0, 0);
        if (head.contains('>'))
            n.parentId = head.section('>', 1, 1);
        const QString st = spec.section(':', 1, 1);
        n.status = st == "r" ? AgentActivityNode::Status::Running
            : st == "f"      ? AgentActivityNode::Status::Failed
                             : AgentActivityNode::Status::Completed;
        n.role = n.id;
        nodes.append(n);
    }
    return nodes;
}

QString drawn(const QList<AgentActivityNode> &nodes)
{
    QStringList out;
    for (const agenttree::Row &r : agenttree::rows(nodes))
        out << nodes.at(r.index).id + "@" + QString::number(r.level * agenttree::kIndentPerLevel);
    return out.join(' ');
}

} // namespace

class AgentTreeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countCaption_data()
    {
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QString>("caption");
        QTest::newRow("none") << QStringList{} << "0 total";
        QTest::newRow("none running") << QStringList{"a:c", "b:f"} << "2 total";
        QTest::newRow("one running") << QStringList{"a:r", "b:c"} << "2 total · 1 running";
        QTest::newRow("five, two running") << QStringList{"a:r", "b:c", "c:r", "d:c", "e:f"} << "5 total · 2 running";
    }
    void countCaption()
    {
        QFETCH(QStringList, nodes);
        QFETCH(QString, caption);
        QCOMPARE(agenttree::countCaption(nodesOf(nodes)), caption);
    }

    void rowsAndIndents_data()
    {
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QString>("rows");
        QTest::newRow("three levels") << QStringList{"r:c", "k>r:c", "g>k:c"} << "r@0 k@14 g@28";
        QTest::newRow("child before parent") << QStringList{"k>r:c", "r:c", "s>r:c"} << "r@0 k@14 s@14";
        QTest::newRow("unknown parent is a root") << QStringList{"a:c", "b>zz:c"} << "a@0 b@0";
        QTest::newRow("self-parent hidden") << QStringList{"a:c", "s>s:c"} << "a@0";
        QTest::newRow("two-node cycle has no root") << QStringList{"a>b:c", "b>a:c", "c:c"} << "c@0";
        // Two nodes share an id and one names it as its parent: each drawn once.
        QTest::newRow("shared id") << QStringList{"x:c", "x>x:c", "y>x:c"} << "x@0 y@14";
        QTest::newRow("shared id naming each other") << QStringList{"x:c", "x>y:c", "y>x:c"} << "x@0 y@14 x@28";
    }
    void rowsAndIndents()
    {
        QFETCH(QStringList, nodes);
        QFETCH(QString, rows);
        QCOMPARE(drawn(nodesOf(nodes)), rows);
    }

    // A chain from the stream deeper than the tree draws stops at the bound.
    void depthIsBounded()
    {
        QStringList chain{"n0:c"};
        for (int i = 1; i < 100; ++i)
            chain << QStringLiteral("n%1>n%2:c").arg(i).arg(i - 1);
        const QList<agenttree::Row> rows = agenttree::rows(nodesOf(chain));
        QCOMPARE(rows.size(), agenttree::kMaxLevels + 1);
        QCOMPARE(rows.last().level, agenttree::kMaxLevels);
    }

    void statusLine_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("line");
        QTest::newRow("running with notes") << "r" << QStringList{"one", "two"} << "task"
                                            << "two";
        QTest::newRow("completed with notes") << "c" << QStringList{"one"} << "task"
                                              << "task";
        QTest::newRow("running, nothing") << "r" << QStringList{} << ""
                                          << "";
    }
    void statusLine()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, notes);
        QFETCH(QString, task);
        QFETCH(QString, line);
        AgentActivityNode n = nodesOf({"a:" + status}).first();
        n.notes = notes;
        n.task = task;
        QCOMPARE(agenttree::statusLine(n), line);
    }

    void detailsNeedNotesOrASummary()
    {
        AgentActivityNode n;
        QVERIFY(!agenttree::hasDetails(n));
        n.summary = QString();
        QVERIFY(!agenttree::hasDetails(n));
        n.summary = QStringLiteral("done");
        QVERIFY(agenttree::hasDetails(n));
    }

    void eventsOfARun()
    {
        QList<AgentActivityNode> nodes;
        AgentEvent started;
        started.node = nodesOf({"a:r"}).first();
        agenttree::apply(nodes, started);
        AgentEvent note;
        note.kind = AgentEvent::Kind::Note;
        note.agentId = "a";
        note.note = "reading";
        agenttree::apply(nodes, note);
        note.agentId = "zz";
        agenttree::apply(nodes, note);
        QCOMPARE(nodes.size(), 1);
        QCOMPARE(nodes.first().notes, QStringList{"reading"});
        AgentEvent ended;
        ended.kind = AgentEvent::Kind::Ended;
        ended.agentId = "a";
        ended.summary = QStringLiteral("found it");
        agenttree::apply(nodes, ended);
        ended.summary = QString();
        ended.status = AgentActivityNode::Status::Failed;
        agenttree::apply(nodes, ended);
        QCOMPARE(nodes.first().status, AgentActivityNode::Status::Failed);
        QCOMPARE(nodes.first().summary, std::optional<QString>("found it"));
        // Started again: the node is replaced, its notes with it.
        agenttree::apply(nodes, started);
        QCOMPARE(nodes.size(), 1);
        QVERIFY(nodes.first().notes.isEmpty());
    }
};

VANTORIX_TEST(AgentTreeTest)
#include "tst_AgentTree.moc"
