// The query dialog and its value editors, driven without a modal loop.
#include "TestHome.h"

#include "data/Clock.h"
#include "querybuilder/TZTQueryEx.h"
#include "querybuilder/pages/TFormQueryDlg.h"
#include "querybuilder/pages/TZTDateEdit.h"
#include "querybuilder/pages/TZTNumberEdit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

namespace {
// Looks up a combo box among the dialog's children by object name. The helpers use fieldBox,
// compareBox and logicBox.
QComboBox* box(TFormQueryDlg& d, const char* name) {
    return d.findChild<QComboBox*>(QLatin1String(name));
}
// Fails the running test with the button's name as the message when no button has that object
// name, then clicks it with the left mouse button.
void click(TFormQueryDlg& d, const char* name) {
    QPushButton* b = d.findChild<QPushButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}
// Flattens each condition row into its first four columns joined by '|', in the order
// logic|field|comparison|value. For example, an OR condition on the birth date reads
// "或者|出生日期|大于等与|2008-01-01". The tests compare whole lists of these strings.
QStringList rows(TFormQueryDlg& d) {
    QStringList list;
    auto* tree = d.findChild<QTreeWidget*>(QStringLiteral("termList"));
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << tree->topLevelItem(i)->text(c);
        list << cells.join(QLatin1Char('|'));
    }
    return list;
}
// Returns -1 when no row is selected; otherwise returns the index of the first selected top-level
// row.
int selectedRow(TFormQueryDlg& d) {
    auto* tree = d.findChild<QTreeWidget*>(QStringLiteral("termList"));
    const auto selected = tree->selectedItems();
    return selected.isEmpty() ? -1 : tree->indexOfTopLevelItem(selected.first());
}
// Picks field, comparison and logic, types the value into a plain edit and adds.
void addCondition(TFormQueryDlg& d, int field, int comparison, const QString& value, bool orLogic = false) {
    // The field is set first because changing the field resets the comparison box to its first
    // entry, as the field-type test checks. Setting the comparison before the field would lose it.
    box(d, "fieldBox")->setCurrentIndex(field);
    box(d, "compareBox")->setCurrentIndex(comparison);
    box(d, "logicBox")->setCurrentIndex(orLogic ? 1 : 0);
    // The value editor is looked up only after the field is chosen, because its class depends on
    // the field type. Dates are parsed as yyyy-MM-dd. Other editor types get no value here.
    if (auto* date = qobject_cast<TZTDateEdit*>(d.valueEditor()))
        date->setDate(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")));
    else if (auto* number = qobject_cast<TZTNumberEdit*>(d.valueEditor()))
        number->setText(value);
    else if (auto* line = qobject_cast<QLineEdit*>(d.valueEditor()))
        line->setText(value);
    click(d, "addButton");
}
} // namespace

// Each test gets a fresh TestHome and information database from init, and cleanup drops them, so
// conditions and data never carry over between tests.
class TestQueryDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Opened by init from m_home. Cleanup resets it before m_home, so the database is closed
    // before its home goes away.
    std::unique_ptr<Database> m_db;

    // Registers four fields in a fixed order, and the tests pick them by index. Index 0 is the
    // string username.id, 1 is the string username.name, 2 is the date username.csdate and 3 is
    // the integer jg.id. After install, Execute(true) opens a TFormQueryDlg, which the tests drive
    // through scriptDialog.
    void subjectFields(TZTQueryEx& q) {
        q.setConnection(m_db.get());
        q.setCaption(QStringLiteral("编写查询条件"));
        q.addField(QStringLiteral("username"), QStringLiteral("id"), TFieldType::String,
                   QStringLiteral("用户ID"));
        q.addField(QStringLiteral("username"), QStringLiteral("name"), TFieldType::String,
                   QStringLiteral("姓名"));
        q.addField(QStringLiteral("username"), QStringLiteral("csdate"), TFieldType::Date,
                   QStringLiteral("出生日期"));
        q.addField(QStringLiteral("jg"), QStringLiteral("id"), TFieldType::Integer, QStringLiteral("测试ID"));
        TFormQueryDlg::install(q, nullptr);
    }

private slots:
    // Pins the clock so that the date editor's "today" is always 2024-03-05, as dateEditorWidget
    // expects.
    void initTestCase() { Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30))); }
    void init() {
        m_home = std::make_unique<TestHome>();
        m_db = m_home->openInfo();
    }
    // Clears any dialog script left unused, so it cannot run against the next test's dialog.
    void cleanup() {
        scriptedDialogs().clear();
        m_db.reset();
        m_home.reset();
    }

    // Comparison index 6 on a text field gives LIKE with the value wrapped in %, index 3 gives >=
    // and index 2 gives >. The first row shows no logic word. Later rows show 或者 for OR and 并且 for
    // AND. Each condition becomes one line ending in " \r". Text and dates are quoted, while the
    // integer 57 is not.
    void buildsConditionsAndConfirms() {
        TZTQueryEx q;
        subjectFields(q);
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("编写查询条件"));
            QCOMPARE(box(d, "logicBox")->currentText(), QStringLiteral("且"));
            addCondition(d, 1, 6, QStringLiteral("张"));
            addCondition(d, 2, 3, QStringLiteral("2008-01-01"), true);
            addCondition(d, 3, 2, QStringLiteral("57"));
            QCOMPARE(rows(d), QStringList({"|姓名|包含|张", "或者|出生日期|大于等与|2008-01-01",
                                           "并且|测试ID|大于|57"}));
            QCOMPARE(selectedRow(d), 2); // the new condition is selected
            click(d, "queryButton");
        });
        // Execute returns true when the dialog is closed with the query button.
        QVERIFY(q.Execute(true));
        QCOMPARE(q.QueryTerm(), QStringLiteral(" username.name  LIKE  '%张%' \r"
                                               " OR  username.csdate  >=  '2008-01-01' \r"
                                               " AND  jg.id  >  57 \r"));
    }

    // Confirming keeps the conditions for the next opening. Escape returns false and keeps them.
    // The abandon button returns false, closes the dialog at once and empties both Terms() and
    // QueryTerm().
    void reopeningKeepsTheConditionsAndAbandonEmptiesThem() {
        TZTQueryEx q;
        subjectFields(q);
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            addCondition(d, 0, 0, QStringLiteral("A1"));
            click(d, "queryButton");
        });
        QVERIFY(q.Execute(true));
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            QCOMPARE(rows(d), QStringList({"|用户ID|等与|A1"}));
            QTest::keyClick(&d, Qt::Key_Escape); // cancels without clearing
        });
        QVERIFY(!q.Execute(true));
        QCOMPARE(q.Terms().count(), 1);
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            QCOMPARE(rows(d).size(), 1);
            click(d, "abandonButton");
            QVERIFY(!d.isVisible());
        });
        QVERIFY(!q.Execute(true));
        QCOMPARE(q.Terms().count(), 0);
        QCOMPARE(q.QueryTerm(), QString());
    }

    // Return in the value editor confirms the dialog just as the query button does. Comparison
    // index 0 is "=".
    void enterConfirms() {
        TZTQueryEx q;
        subjectFields(q);
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            addCondition(d, 1, 0, QStringLiteral("王"));
            QTest::keyClick(d.valueEditor(), Qt::Key_Return);
        });
        QVERIFY(q.Execute(true));
        QCOMPARE(q.QueryTerm(), QStringLiteral(" username.name  =  '王' \r"));
    }

    // Three conditions a, b, c are added. Moving the first row up changes nothing. Moving it down
    // gives "bac", and the selection follows the moved row to index 1. Deleting the last row
    // leaves "ba" and selects the row before it.
    void deletesAndMovesConditions() {
        TZTQueryEx q;
        subjectFields(q);
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            for (const char* v : {"a", "b", "c"})
                addCondition(d, 0, 0, QLatin1String(v));
            auto* tree = d.findChild<QTreeWidget*>(QStringLiteral("termList"));
            auto values = [&d] {
                QString s;
                for (const QString& r : rows(d))
                    s += r.section(QLatin1Char('|'), 3);
                return s;
            };
            tree->setCurrentItem(tree->topLevelItem(0));
            click(d, "upButton"); // first cannot go up
            QCOMPARE(values(), QStringLiteral("abc"));
            QCOMPARE(selectedRow(d), 0);
            click(d, "downButton");
            QCOMPARE(values(), QStringLiteral("bac"));
            QCOMPARE(selectedRow(d), 1);
            // The first row never shows its logic, whichever condition is first.
            QCOMPARE(rows(d).first().section(QLatin1Char('|'), 0, 0), QString());
            tree->setCurrentItem(tree->topLevelItem(2));
            click(d, "downButton"); // last cannot go down
            QCOMPARE(values(), QStringLiteral("bac"));
            QCOMPARE(selectedRow(d), 2);
            click(d, "deleteButton");
            QCOMPARE(values(), QStringLiteral("ba"));
            QCOMPARE(selectedRow(d), 1);
            tree->clearSelection();
            click(d, "deleteButton"); // nothing selected: nothing removed
            QCOMPARE(values(), QStringLiteral("ba"));
            click(d, "queryButton");
        });
        QVERIFY(q.Execute(true));
        QCOMPARE(q.Terms().count(), 2);
    }

    // Text and wide-text fields offer 12 comparisons, while every other type listed here offers 6.
    // Each type maps to its own editor class, which the test checks by class name.
    void editorsAndComparisonsByFieldType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("comparisons");
        QTest::newRow("text") << int(TFieldType::String) << "QLineEdit" << 12;
        QTest::newRow("wide text") << int(TFieldType::WideString) << "QLineEdit" << 12;
        QTest::newRow("integer") << int(TFieldType::Integer) << "TZTNumberEdit" << 6;
        QTest::newRow("auto-increment") << int(TFieldType::AutoInc) << "TZTNumberEdit" << 6;
        QTest::newRow("float") << int(TFieldType::Float) << "TZTNumberEdit" << 6;
        QTest::newRow("boolean") << int(TFieldType::Boolean) << "QComboBox" << 6;
        QTest::newRow("date") << int(TFieldType::Date) << "TZTDateEdit" << 6;
        QTest::newRow("time") << int(TFieldType::Time) << "QTimeEdit" << 6;
        QTest::newRow("date-time") << int(TFieldType::DateTime) << "QDateTimeEdit" << 6;
    }
    void editorsAndComparisonsByFieldType() {
        QFETCH(int, type);
        QFETCH(QString, editor);
        QFETCH(int, comparisons);
        TZTQueryEx q;
        q.setConnection(m_db.get());
        q.addField(QStringLiteral("t"), QStringLiteral("a"), TFieldType::String);
        TField& f = q.addField(QStringLiteral("t"), QStringLiteral("b"), TFieldType(type));
        f.setNumericDigits(2);
        f.setNumericMin(-5);
        f.setNumericMax(100);
        TFormQueryDlg d(q);
        // The comparison is moved to index 4 before the field changes, so the test can see the
        // field change reset it to 0.
        box(d, "compareBox")->setCurrentIndex(4);
        box(d, "fieldBox")->setCurrentIndex(1);
        QCOMPARE(QString::fromLatin1(d.valueEditor()->metaObject()->className()), editor);
        QCOMPARE(d.valueEditor()->objectName(), QStringLiteral("valueEditor"));
        QCOMPARE(box(d, "compareBox")->count(), comparisons);
        QCOMPARE(box(d, "compareBox")->currentIndex(), 0); // the first comparison again
        if (auto* number = qobject_cast<TZTNumberEdit*>(d.valueEditor())) {
            // Only Float keeps the field's two decimal digits. Integer and auto-increment fields
            // get 0 digits even though setNumericDigits(2) was called, while min and max pass
            // through unchanged.
            QCOMPARE(number->Digits(), type == int(TFieldType::Float) ? 2 : 0);
            QCOMPARE(number->Min(), -5.0);
            QCOMPARE(number->Max(), 100.0);
        }
    }

    // Select lists hold "code=caption" entries. The combo shows the caption, and the term stores
    // the code as value and the caption as valueCaption. For example, picking index 1 of the group
    // list stores "P" with the caption "病人组".
    void selectListAndBooleanValues() {
        ScopedScriptedDialogs dialogs;
        TZTQueryEx q;
        q.setConnection(m_db.get());
        TField& group =
            q.addField(QStringLiteral("username"), QStringLiteral("TESTGROU"), TFieldType::String);
        group.setSelectList({QStringLiteral("N=正常组"), QStringLiteral("P=病人组")});
        TField& count = q.addField(QStringLiteral("jg"), QStringLiteral("tmc"), TFieldType::Integer);
        count.setSelectList({QStringLiteral("10=十题"), QStringLiteral("x=坏值")});
        // With selectOnly off, the combo for this field is editable and starts with no entry
        // chosen, so typed text is also accepted.
        count.setSelectOnly(false);
        q.addField(QStringLiteral("t"), QStringLiteral("ok"), TFieldType::Boolean);
        TFormQueryDlg d(q);

        auto* value = qobject_cast<QComboBox*>(d.valueEditor());
        QVERIFY(value && !value->isEditable());
        QCOMPARE(value->currentText(), QStringLiteral("正常组"));
        value->setCurrentIndex(1);
        d.addTerm();
        QCOMPARE(q.Terms().at(0).value, QStringLiteral("P"));
        QCOMPARE(q.Terms().at(0).valueCaption, QStringLiteral("病人组"));

        box(d, "fieldBox")->setCurrentIndex(1);
        value = qobject_cast<QComboBox*>(d.valueEditor());
        QVERIFY(value->isEditable());
        QCOMPARE(value->currentIndex(), -1);
        // Picking "x" fails the integer check. A message box is shown and no term is added, so the
        // count stays at 1.
        value->setCurrentIndex(1); // "x" is no integer
        d.addTerm();
        QCOMPARE(dialogs.lastText(), QStringLiteral("请输入整数,Please input Int"));
        QCOMPARE(q.Terms().count(), 1);
        value->setEditText(QStringLiteral("12")); // typed, not picked
        d.addTerm();
        QCOMPARE(q.Terms().at(1).value, QStringLiteral("12"));

        // A boolean field gets a combo whose entries 真 and 假 store TRUE and FALSE as the term
        // value.
        box(d, "fieldBox")->setCurrentIndex(2);
        value = qobject_cast<QComboBox*>(d.valueEditor());
        QCOMPARE(value->currentText(), QStringLiteral("真"));
        d.addTerm();
        value->setCurrentIndex(1);
        d.addTerm();
        QCOMPARE(q.Terms().at(2).value, QStringLiteral("TRUE"));
        QCOMPARE(q.Terms().at(3).value, QStringLiteral("FALSE"));
        QCOMPARE(q.Terms().at(3).valueCaption, QStringLiteral("假"));
    }

    // The string length set on the field limits what can be typed, so six typed characters become
    // four.
    void textEditorHonoursStringLength() {
        TZTQueryEx q;
        q.setConnection(m_db.get());
        q.addField(QStringLiteral("username"), QStringLiteral("id"), TFieldType::String).setStringLength(4);
        TFormQueryDlg d(q);
        auto* edit = qobject_cast<QLineEdit*>(d.valueEditor());
        QTest::keyClicks(edit, QStringLiteral("ABCDEF"));
        QCOMPARE(edit->text(), QStringLiteral("ABCD"));
    }

    // The text "", "-" or "." reads as 0. A value outside the bounds is clamped, so 250 reads as
    // 100. checkOnLeave returns false for an out-of-range text, rewrites it to the clamped value
    // with two decimals and shows the error message. An in-range 3.5 passes and is reformatted to
    // "3.50".
    void numberEditorRules() {
        ScopedScriptedDialogs dialogs;
        TZTNumberEdit edit;
        edit.setDigits(2);
        edit.setBounds(-10, 100);
        for (const char* empty : {"", "-", "."}) {
            edit.setText(QLatin1String(empty));
            QCOMPARE(edit.value(), 0.0);
        }
        edit.setText(QStringLiteral("250"));
        QCOMPARE(edit.value(), 100.0); // clamped

        edit.setErrorMessage(QStringLiteral("超出范围"));
        QVERIFY(!edit.checkOnLeave());
        QCOMPARE(edit.text(), QStringLiteral("100.00"));
        QCOMPARE(dialogs.lastText(), QStringLiteral("超出范围"));
        edit.setText(QStringLiteral("3.5"));
        QVERIFY(edit.checkOnLeave());
        QCOMPARE(edit.text(), QStringLiteral("3.50"));

        // Typing is filtered to what can still become a number.
        edit.clear();
        // The 'a' is rejected, and the third decimal is rejected once two digits are present, so
        // "-1a2.345" ends up as "-12.34".
        QTest::keyClicks(&edit, QStringLiteral("-1a2.345"));
        QCOMPARE(edit.text(), QStringLiteral("-12.34"));

        dialogs.clear();
        // A minimum above the current maximum, or a maximum below the current minimum, is refused
        // with a message, and the bounds stay at -10..100.
        QVERIFY(!edit.setMin(200));
        QCOMPARE(dialogs.lastText(), QStringLiteral("最小值不能够大于最大值!"));
        QVERIFY(!edit.setMax(-20));
        QCOMPARE(dialogs.lastText(), QStringLiteral("最大值不能够小于最小值!"));
        QCOMPARE(edit.Min(), -10.0);
        QCOMPARE(edit.Max(), 100.0);

        // With no digits set, '.' is rejected, and with a minimum of 0, '-' is rejected, so "-7.5"
        // types as "75". That text then reads as 10 because of the upper bound.
        TZTNumberEdit whole;
        whole.setBounds(0, 10);
        whole.clear();
        QTest::keyClicks(&whole, QStringLiteral("-7.5"));
        QCOMPARE(whole.text(), QStringLiteral("75")); // no sign above a minimum of 0, no decimals
        QCOMPARE(whole.value(), 10.0);
    }

    // A Float field with one digit turns the editor text 2.5 into an unquoted number in the
    // condition. The caption keeps the same text.
    void numberValueGoesIntoTheCondition() {
        TZTQueryEx q;
        q.setConnection(m_db.get());
        q.addField(QStringLiteral("jg"), QStringLiteral("avgcount"), TFieldType::Float).setNumericDigits(1);
        TFormQueryDlg d(q);
        auto* edit = qobject_cast<TZTNumberEdit*>(d.valueEditor());
        edit->setText(QStringLiteral("2.5"));
        box(d, "compareBox")->setCurrentIndex(3);
        d.addTerm();
        QCOMPARE(q.QueryTerm(), QStringLiteral(" jg.avgcount  >=  2.5 \r"));
        QCOMPARE(q.Terms().at(0).valueCaption, QStringLiteral("2.5"));
    }

    // Typing "1999-7-4" pads the month to two digits. Each keystroke leaves one character
    // selected. Backspace steps back one position, from 9 to 8. Left and Right skip the '-' at
    // position 7, moving between 8 and 6. Escape restores the date the editor held when it was
    // entered.
    void dateEditorWidget() {
        TZTDateEdit edit;
        QCOMPARE(edit.text(), QStringLiteral("2024-03-05")); // today
        QCOMPARE(edit.selectedText().size(), 1);
        QTest::keyClicks(&edit, QStringLiteral("1999-7-4"));
        QCOMPARE(edit.text(), QStringLiteral("1999-07-04"));
        QCOMPARE(edit.selectionStart(), 9);
        QCOMPARE(edit.selectedText().size(), 1);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.selectionStart(), 8);
        QTest::keyClick(&edit, Qt::Key_Left);
        QCOMPARE(edit.selectionStart(), 6);
        QTest::keyClick(&edit, Qt::Key_Right);
        QCOMPARE(edit.selectionStart(), 8);
        QTest::keyClick(&edit, Qt::Key_Escape); // back to the value on entering
        QCOMPARE(edit.date(), QDate(2024, 3, 5));
    }

    // The date-time separator "#" replaces the quotes around date values in QueryTerm. Digits
    // typed without dashes still fill the date as 2008-01-01.
    void dateConditionFromTheEditor() {
        TZTQueryEx q;
        subjectFields(q);
        q.setDateTimeCompart(QStringLiteral("#"));
        TFormQueryDlg d(q);
        box(d, "fieldBox")->setCurrentIndex(2);
        QTest::keyClicks(d.valueEditor(), QStringLiteral("20080101"));
        box(d, "compareBox")->setCurrentIndex(3);
        d.addTerm();
        QCOMPARE(q.QueryTerm(), QStringLiteral(" username.csdate  >=  #2008-01-01# \r"));
    }
};

// QTEST_MAIN creates a full application object, because these tests build real widgets and send
// key and mouse events to them.
QTEST_MAIN(TestQueryDialog)
#include "tst_querydialog.moc"
