// The dialog seam in tests: what no test scripted fails instead of being answered for it, and
// the query builder's dialog opens through the seam like every message box.
#include "TestHome.h"

#include "querybuilder/TZTQueryEx.h"
#include "querybuilder/pages/TFormQueryDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

class TestDialogSeam : public QObject {
    Q_OBJECT

private slots:
    // An unscripted question reaches the handler with its text and takes the harmless answer.
    void unscriptedQuestionsAreReported_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes/no answers no") << int(Dialogs::Buttons::YesNo) << int(Dialogs::Answer::No);
        QTest::newRow("ok/cancel answers cancel")
            << int(Dialogs::Buttons::OkCancel) << int(Dialogs::Answer::Cancel);
    }
    void unscriptedQuestionsAreReported()
    {
        QFETCH(int, buttons);
        QFETCH(int, answer);
        ScriptedDialogs dialogs;
        QStringList reported;
        dialogs.setUnscriptedHandler([&reported](const QString& text) { reported << text; });
        const auto given = dialogs.message(Dialogs::Icon::Question, Dialogs::Buttons(buttons),
                                           QStringLiteral("确定要删除当前记录吗？"));
        QCOMPARE(int(given), answer);
        QCOMPARE(reported, QStringList{QStringLiteral("unscripted question: 确定要删除当前记录吗？")});
        // A scripted answer is taken as it stands; a plain message asks nothing.
        dialogs.pushAnswer(Dialogs::Answer::Yes);
        QCOMPARE(dialogs.message(Dialogs::Icon::Question, Dialogs::Buttons::YesNo, QStringLiteral("再问")),
                 Dialogs::Answer::Yes);
        dialogs.message(Dialogs::Icon::Information, Dialogs::Buttons::Ok, QStringLiteral("提示"));
        QCOMPARE(reported.size(), 1);
    }

    // The builder's dialog is run by the seam: scripted, it returns what the driver did;
    // unscripted, it is reported and counts as cancelled, never a real modal loop.
    void queryDialogGoesThroughTheSeam()
    {
        TestHome home;
        auto db = home.openInfo();
        ScriptedDialogs dialogs;
        QStringList reported;
        dialogs.setUnscriptedHandler([&reported](const QString& text) { reported << text; });
        Dialogs::setInstance(&dialogs);
        TZTQueryEx q;
        q.setConnection(db.get());
        q.addField(QStringLiteral("username"), QStringLiteral("name"), TFieldType::String,
                   QStringLiteral("姓名"));
        TFormQueryDlg::install(q, nullptr);

        QVERIFY(!q.Execute(true));
        QCOMPARE(reported, QStringList{QStringLiteral("unscripted dialog")});

        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            qobject_cast<QLineEdit*>(d.valueEditor())->setText(QStringLiteral("王"));
            d.addTerm();
            d.accept();
        });
        QVERIFY(q.Execute(true));
        QCOMPARE(q.QueryTerm(), QStringLiteral(" username.name  =  '王' \r"));
        QCOMPARE(reported.size(), 1);
        Dialogs::setInstance(nullptr);
    }
};

QTEST_MAIN(TestDialogSeam)
#include "tst_dialogseam.moc"
