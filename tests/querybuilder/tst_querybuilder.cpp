// Condition model of the query builder: rendering, captions, value checks, list moves, fields.
#include "TestHome.h"

#include "querybuilder/DateEditRules.h"
#include "querybuilder/TZTQueryEx.h"

#include <QTest>

// Each slot builds its own TZTQueryEx. Most call addFields, so a field number in the data rows
// picks the same column throughout the class.
class TestQueryBuilder : public QObject {
    Q_OBJECT

private:
    // A builder with the subject list's and the result list's kinds of field.
    static void addFields(TZTQueryEx& q) {
        // Rows refer to fields by position: 0 name (String), 1 csdate (Date), 2 id (Integer), 3
        // avgcount (Float), 4 ok (Boolean), 5 mzh (WideString). username is used twice, which
        // usedTables relies on.
        q.addField(QStringLiteral("username"), QStringLiteral("name"), TFieldType::String,
                   QStringLiteral("姓名"));
        q.addField(QStringLiteral("username"), QStringLiteral("csdate"), TFieldType::Date,
                   QStringLiteral("出生日期"));
        q.addField(QStringLiteral("jg"), QStringLiteral("id"), TFieldType::Integer, QStringLiteral("测试ID"));
        q.addField(QStringLiteral("jg"), QStringLiteral("avgcount"), TFieldType::Float,
                   QStringLiteral("平均分"));
        q.addField(QStringLiteral("t"), QStringLiteral("ok"), TFieldType::Boolean, QStringLiteral("有效"));
        q.addField(QStringLiteral("usebb"), QStringLiteral("mzh"), TFieldType::WideString,
                   QStringLiteral("门诊号"));
    }
    // Builds one condition through makeTerm, with the typed text as both values; orLogic chooses
    // OR over AND. A refusal stops the run through qFatal, so only values meant to be accepted may
    // go through here.
    static TTerm term(const TZTQueryEx& q, int field, int comparison, const QString& value,
                      bool orLogic = false) {
        QString message;
        const auto t = makeTerm({orLogic, &q.field(field), comparison, value, value}, &message);
        if (!t)
            qFatal("term refused: %s", qPrintable(message));
        return *t;
    }

private slots:
    // The comparison column is a position in comparisonsFor(type): 0 =, 1 <>, 2 >, 3 >=, 4 <, 5
    // <=, and for text 6 to 11 the LIKE forms. The expected text is exact, including the leading
    // blank, the doubled spaces and the trailing "\r".
    void rendersConditions_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("comparison");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("expected");
        const QString d = QStringLiteral("'");
        QTest::newRow("等于 王") << 0 << 0 << "王" << d << " username.name  =  '王' \r";
        // Comparison 6 wraps the value in % on both sides: 张 becomes '%张%'. Comparisons 8 and 10
        // add % only after or only before the value, and the odd numbers 7, 9 and 11 use NOT LIKE.
        QTest::newRow("包含 张") << 0 << 6 << "张" << d << " username.name  LIKE  '%张%' \r";
        QTest::newRow("不包含") << 0 << 7 << "张" << d << " username.name  NOT LIKE  '%张%' \r";
        QTest::newRow("左边等于") << 0 << 8 << "张" << d << " username.name  LIKE  '张%' \r";
        QTest::newRow("左边不等于") << 0 << 9 << "张" << d << " username.name  NOT LIKE  '张%' \r";
        QTest::newRow("右边等于") << 0 << 10 << "三" << d << " username.name  LIKE  '%三' \r";
        QTest::newRow("右边不等于") << 0 << 11 << "三" << d << " username.name  NOT LIKE  '%三' \r";
        QTest::newRow("wide text") << 5 << 0 << "A01" << d << " usebb.mzh  =  'A01' \r";
        // A date takes the delimiter on both sides: with ' it renders as '2008-01-01', and with #
        // as #2008-01-01#.
        QTest::newRow("date default delimiter")
            << 1 << 3 << "2008-01-01" << d << " username.csdate  >=  '2008-01-01' \r";
        QTest::newRow("date local delimiter") << 1 << 3 << "2008-01-01"
                                              << "#"
                                              << " username.csdate  >=  #2008-01-01# \r";
        // Integers, floats and booleans are written bare, and a # delimiter is ignored for them.
        QTest::newRow("integer bare") << 2 << 2 << "57" << d << " jg.id  >  57 \r";
        QTest::newRow("integer ignores delimiter") << 2 << 1 << "57"
                                                   << "#"
                                                   << " jg.id  <>  57 \r";
        QTest::newRow("float bare") << 3 << 5 << "2.5" << d << " jg.avgcount  <=  2.5 \r";
        QTest::newRow("boolean bare") << 4 << 0 << "TRUE" << d << " t.ok  =  TRUE \r";
        // An apostrophe is doubled: the literal stays one literal and means the name as typed.
        QTest::newRow("apostrophe") << 0 << 0 << "O'Brien" << d << " username.name  =  'O''Brien' \r";
        // Each of the four apostrophes in x' or '1'='1 is doubled, so the whole text stays inside
        // one literal that begins and ends with %.
        QTest::newRow("apostrophe injection")
            << 0 << 6 << "x' or '1'='1" << d << " username.name  LIKE  '%x'' or ''1''=''1%' \r";
        // Typed wildcards and backslashes are literal characters, escaped by "\".
        QTest::newRow("包含 %") << 0 << 6 << "50%" << d << " username.name  LIKE  '%50\\%%' ESCAPE '\\' \r";
        // An underscore is escaped like %. In these rows ESCAPE '\' is added only when the value
        // needed an escape; 张 alone gets none.
        QTest::newRow("左边等于 _") << 0 << 8 << "a_b" << d << " username.name  LIKE  'a\\_b%' ESCAPE '\\' \r";
        // A lone backslash is doubled, so it stays a literal character before the closing %.
        QTest::newRow("右边等于 \\") << 0 << 10 << "\\" << d << " username.name  LIKE  '%\\\\' ESCAPE '\\' \r";
        // Plain = does no LIKE escaping: the backslash and % go into the literal as typed.
        QTest::newRow("等于 keeps \\") << 0 << 0 << "a\\%" << d << " username.name  =  'a\\%' \r";
    }

    // PostgreSQL compares patterns with ILIKE, so that letters match in any case as on SQLite.
    void likeOnPostgres() {
        TZTQueryEx q;
        addFields(q);
        q.Terms().add(term(q, 0, 6, QStringLiteral("an")));
        // Comparison 11 with the value % gives a pattern that ends in an escaped %, as on SQLite,
        // with only the operator changed.
        q.Terms().add(term(q, 0, 11, QStringLiteral("%")));
        const Dialect pg = Dialect::postgres();
        // The second argument marks the first condition: true leaves out the logic word, while
        // false writes AND before the second one.
        QCOMPARE(TZTQueryEx::renderTerm(q.Terms().at(0), true, QStringLiteral("'"), false, pg),
                 QStringLiteral(" username.name  ILIKE  '%an%' \r"));
        QCOMPARE(TZTQueryEx::renderTerm(q.Terms().at(1), false, QStringLiteral("'"), false, pg),
                 QStringLiteral(" AND  username.name  NOT ILIKE  '%\\%' ESCAPE '\\' \r"));
        // After rendering for PostgreSQL, the stored term still reads with comparison 11's
        // caption.
        QCOMPARE(q.Terms().at(1).operatorCaption(), QStringLiteral("右边不等于"));
    }
    void rendersConditions() {
        QFETCH(int, field);
        QFETCH(int, comparison);
        QFETCH(QString, value);
        QFETCH(QString, delimiter);
        QFETCH(QString, expected);
        TZTQueryEx q;
        addFields(q);
        // The delimiter is set before the term is added; only the Date rows show it in the text.
        q.setDateTimeCompart(delimiter);
        q.Terms().add(term(q, field, comparison, value));
        QCOMPARE(q.QueryTerm(), expected);
    }

    void joinsConditionsWithTheirLogic() {
        TZTQueryEx q;
        addFields(q);
        QCOMPARE(q.QueryTerm(), QString()); // no condition, no text
        // The first condition's logic is stored but never written.
        q.Terms().add(term(q, 0, 6, QStringLiteral("张"), true));
        q.Terms().add(term(q, 2, 3, QStringLiteral("10")));
        // The third condition's true shows up as OR, while the first condition's true is dropped.
        // The second has no logic given, so it joins with AND.
        q.Terms().add(term(q, 1, 4, QStringLiteral("2000-05-06"), true));
        QCOMPARE(q.QueryTerm(), QStringLiteral(" username.name  LIKE  '%张%' \r"
                                               " AND  jg.id  >=  10 \r"
                                               " OR  username.csdate  <  '2000-05-06' \r"));
        // With brackets on, every table name is written as [name] in the condition text.
        q.setTabNameHasbracket(true);
        QVERIFY(q.QueryTerm().startsWith(QStringLiteral(" [username].name  LIKE")));
    }

    // Captions come from op and value alone, with no field. For LIKE, the position of % picks the
    // caption: %a% reads as contains, a% as starts with, and %a as ends with.
    void operatorCaptions_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("=") << "="
                           << "1"
                           << "等与";
        QTest::newRow("<") << "<"
                           << "1"
                           << "小于";
        QTest::newRow(">") << ">"
                           << "1"
                           << "大于";
        QTest::newRow(">=") << ">="
                            << "1"
                            << "大于等与";
        QTest::newRow("<=") << "<="
                            << "1"
                            << "小于等与";
        QTest::newRow("<>") << "<>"
                            << "1"
                            << "不等于";
        QTest::newRow("contains") << "LIKE"
                                  << "%a%"
                                  << "包含";
        QTest::newRow("not contains") << "NOT LIKE"
                                      << "%a%"
                                      << "不包含";
        QTest::newRow("starts") << "LIKE"
                                << "a%"
                                << "左边等于";
        QTest::newRow("not starts") << "NOT LIKE"
                                    << "a%"
                                    << "左边不等于";
        QTest::newRow("ends") << "LIKE"
                              << "%a"
                              << "右边等于";
        QTest::newRow("not ends") << "NOT LIKE"
                                  << "%a"
                                  << "右边不等于";
        // "%%" is not longer than two characters, so it is not read as "contains".
        QTest::newRow("empty contains") << "LIKE"
                                        << "%%"
                                        << "右边等于";
    }
    void operatorCaptions() {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        // A bare TTerm with only op and value set is enough for operatorCaption.
        TTerm t;
        t.op = op;
        t.value = value;
        QCOMPARE(t.operatorCaption(), caption);
    }

    void logicCaptions() {
        TZTQueryEx q;
        addFields(q);
        // logicCaption follows the orLogic flag given to makeTerm: false and true give the two
        // different words.
        QCOMPARE(term(q, 0, 0, QStringLiteral("a"), false).logicCaption(), QStringLiteral("并且"));
        QCOMPARE(term(q, 0, 0, QStringLiteral("a"), true).logicCaption(), QStringLiteral("或者"));
    }

    void comparisonsByFieldType() {
        // Text fields get 12 comparisons, the six ordered ones plus the six pattern ones; a wide
        // string shares the same list. Dates and integers get only the first six.
        QCOMPARE(comparisonsFor(TFieldType::String).size(), 12);
        QCOMPARE(comparisonsFor(TFieldType::WideString).at(6), QStringLiteral("包含"));
        QCOMPARE(comparisonsFor(TFieldType::Date),
                 QStringList({"等于", "不等于", "大于", "大于或等于", "小于", "小于或等于"}));
        QCOMPARE(comparisonsFor(TFieldType::Integer).size(), 6);
    }

    void checksValuesByFieldType_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        // An empty stored value means refusal, so no row can expect an accepted empty value.
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("message");
        // Blanks around an integer are trimmed (" 42 " is stored as 42). 4.5 and 1 or 1=1 are both
        // refused with the integer message, so only a whole number is ever rendered for this
        // field.
        QTest::newRow("int") << 2 << " 42 "
                             << "42"
                             << "";
        QTest::newRow("int refused") << 2 << "4x"
                                     << ""
                                     << "请输入整数,Please input Int";
        QTest::newRow("int not a float") << 2 << "4.5"
                                         << ""
                                         << "请输入整数,Please input Int";
        QTest::newRow("int injection") << 2 << "1 or 1=1"
                                       << ""
                                       << "请输入整数,Please input Int";
        // The float is stored in its shortest form: 2.50 becomes 2.5.
        QTest::newRow("float") << 3 << "2.50"
                               << "2.5"
                               << "";
        QTest::newRow("float refused") << 3 << "two"
                                       << ""
                                       << "请输入浮点数,Please input Float";
        // Slashes and single-digit parts are accepted and stored as yyyy-MM-dd, while an
        // impossible day such as 2008-02-30 is refused.
        QTest::newRow("date short form") << 1 << "2008/1/5"
                                         << "2008-01-05"
                                         << "";
        QTest::newRow("date refused") << 1 << "2008-02-30"
                                      << ""
                                      << "请输入日期,Please input Date";
        QTest::newRow("boolean") << 4 << "FALSE"
                                 << "FALSE"
                                 << "";
        // Text is stored exactly as typed, blanks included.
        QTest::newRow("text as typed") << 0 << " a b "
                                       << " a b "
                                       << "";
    }
    void checksValuesByFieldType() {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        TZTQueryEx q;
        addFields(q);
        QString refusal;
        const auto t = makeTerm({false, &q.field(field), 0, value, value}, &refusal);
        // Refusal and acceptance are checked together: a term exists exactly when a value is
        // stored, and the refusal text stays empty on acceptance.
        QCOMPARE(t.has_value(), !stored.isEmpty());
        QCOMPARE(refusal, message);
        if (t)
            QCOMPARE(t->value, stored);
    }

    void timeValues() {
        TZTQueryEx q;
        // Time and DateTime fields are added without a caption. Their values are normalised to
        // hh:mm:ss and yyyy-MM-dd hh:mm:ss, so 9:05 is stored as 09:05:00.
        q.addField(QStringLiteral("t"), QStringLiteral("at"), TFieldType::Time);
        q.addField(QStringLiteral("t"), QStringLiteral("stamp"), TFieldType::DateTime);
        QString message;
        QCOMPARE(makeTerm({false, &q.field(0), 0, QStringLiteral("9:05"), {}}, &message)->value,
                 QStringLiteral("09:05:00"));
        QVERIFY(!makeTerm({false, &q.field(0), 0, QStringLiteral("25:00"), {}}, &message));
        QCOMPARE(message, QStringLiteral("请输入时间,Please input Time"));
        QCOMPARE(makeTerm({false, &q.field(1), 0, QStringLiteral("2008-1-2 10:30"), {}}, &message)->value,
                 QStringLiteral("2008-01-02 10:30:00"));
        QVERIFY(!makeTerm({false, &q.field(1), 0, QStringLiteral("gestern"), {}}, &message));
        QCOMPARE(message, QStringLiteral("请输入日期时间,Please input DateTime"));
        // The # delimiter also wraps a DateTime value, as it does a Date.
        q.setDateTimeCompart(QStringLiteral("#"));
        q.Terms().add(
            *makeTerm({false, &q.field(1), 2, QStringLiteral("2008-01-02 10:30:00"), {}}, &message));
        QCOMPARE(q.QueryTerm(), QStringLiteral(" t.stamp  >  #2008-01-02 10:30:00# \r"));
    }

    // moveUp and moveDown return the index the condition ends at. At either end they return the
    // same index and leave the order unchanged.
    void movesConditions() {
        TZTQueryEx q;
        addFields(q);
        for (const char* v : {"a", "b", "c"})
            q.Terms().add(term(q, 0, 0, QLatin1String(v)));
        auto order = [&q] {
            QString s;
            for (const TTerm& t : q.Terms())
                s += t.value;
            return s;
        };
        QCOMPARE(q.Terms().moveUp(0), 0); // the first cannot go up
        QCOMPARE(order(), QStringLiteral("abc"));
        QCOMPARE(q.Terms().moveDown(2), 2); // the last cannot go down
        QCOMPARE(order(), QStringLiteral("abc"));
        // Trace from abc: moveDown(0) swaps a and b to give bac, with a at 1. moveUp(2) then moves
        // c above a to give bca, with c at 1.
        QCOMPARE(q.Terms().moveDown(0), 1);
        QCOMPARE(order(), QStringLiteral("bac"));
        QCOMPARE(q.Terms().moveUp(2), 1);
        QCOMPARE(order(), QStringLiteral("bca"));
        // An index past the end is ignored, so only removeAt(0) changes the list.
        q.Terms().removeAt(5); // out of range: nothing
        q.Terms().removeAt(0);
        QCOMPARE(order(), QStringLiteral("ca"));
    }

    void fieldPropertyRules() {
        // ScopedScriptedDialogs catches the message box text, so lastText can be checked without a
        // real dialog.
        ScopedScriptedDialogs dialogs;
        TZTQueryEx q;
        // The table name is trimmed. The display name follows the field name while no caption is
        // given, so renaming the field to xb changes it too.
        TField& f = q.addField(QStringLiteral("  username "), QStringLiteral("name"), TFieldType::String);
        QCOMPARE(f.TableName(), QStringLiteral("username"));
        QCOMPARE(f.DisplayName(), QStringLiteral("name"));
        f.setFieldName(QStringLiteral("xb"));
        QCOMPARE(f.DisplayName(), QStringLiteral("xb"));
        // Changing the table clears the field name.
        f.setTableName(QStringLiteral("jg"));
        QCOMPARE(f.FieldName(), QString());

        // A Blob field is refused with a message, and the field keeps its previous type.
        QVERIFY(!f.setFieldType(TFieldType::Blob));
        QCOMPARE(dialogs.lastText(), QStringLiteral("Can not query this type data!"));
        QCOMPARE(f.FieldType(), TFieldType::String);
        QVERIFY(f.setFieldType(TFieldType::Date));


        // selectValue and selectCaption split "value=caption" at the equals sign. Text without one
        // is its own caption.
        QCOMPARE(TField::selectValue(QStringLiteral("1=正常组")), QStringLiteral("1"));
        QCOMPARE(TField::selectCaption(QStringLiteral("1=正常组")), QStringLiteral("正常组"));
        QCOMPARE(TField::selectCaption(QStringLiteral("bare")), QStringLiteral("bare"));
    }

    // The bound being set gives way to the other one, which never moves.
    void numericBounds_data() {
        // Steps are separated by commas and applied in order, each one a single setNumericMin or
        // setNumericMax call.
        QTest::addColumn<QString>("steps"); // "min:v" or "max:v", in order
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::newRow("defaults") << "" << -999999.0 << 999999.0;
        QTest::newRow("both within") << "min:-5,max:100" << -5.0 << 100.0;
        // Trace: min is set to 20, then max 10 would fall below it, so max becomes 20 as well.
        QTest::newRow("maximum below the minimum") << "min:20,max:10" << 20.0 << 20.0;
        QTest::newRow("minimum above the maximum") << "max:10,min:20" << 10.0 << 10.0;
        // The defaults are -999999 and 999999. A maximum of -1000000 lies below the default
        // minimum, so both bounds become -999999.
        QTest::newRow("maximum below the default minimum") << "max:-1000000" << -999999.0 << -999999.0;
        QTest::newRow("minimum above the default maximum") << "min:1000000" << 999999.0 << 999999.0;
        QTest::newRow("equal bounds") << "min:7,max:7" << 7.0 << 7.0;
        // Trace: max is set to 10, then min 20 gives way to 10, then max 30 is above min, so it is
        // kept, giving 10 and 30.
        QTest::newRow("widened afterwards") << "max:10,min:20,max:30" << 10.0 << 30.0;
    }
    void numericBounds() {
        QFETCH(QString, steps);
        QFETCH(double, min);
        QFETCH(double, max);
        TZTQueryEx q;
        TField& f = q.addField(QStringLiteral("jg"), QStringLiteral("avgcount"), TFieldType::Float);
        // SkipEmptyParts makes the empty defaults row issue no calls. section takes the number
        // after the colon.
        for (const QString& step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const double value = step.section(QLatin1Char(':'), 1).toDouble();
            if (step.startsWith(QLatin1String("min")))
                f.setNumericMin(value);
            else
                f.setNumericMax(value);
        }
        QCOMPARE(f.NumericMin(), min);
        QCOMPARE(f.NumericMax(), max);
    }

    void usedTables() {
        TZTQueryEx q;
        addFields(q);
        // Each table appears once, in order of its first field (username appears twice in
        // addFields), and every entry but the last ends with a comma.
        QCOMPARE(q.UseredTables(), QStringList({"username,", "jg,", "t,", "usebb"}));
        q.setTabNameHasbracket(true);
        QCOMPARE(q.UseredTables().first(), QStringLiteral("[username],"));
    }

    void autoCheckTypeReadsTheColumn() {
        ScopedScriptedDialogs dialogs;
        TestHome home;
        auto db = home.openInfo();
        TZTQueryEx q;
        q.setConnection(db.get());
        // The field is declared as Date, but once autoCheckType is on its type is read from the
        // column in the open database; hmna comes back as String.
        TField& f = q.addField(QStringLiteral("jg"), QStringLiteral("hmna"), TFieldType::Date);
        f.setAutoCheckType(true);
        QCOMPARE(f.FieldType(), TFieldType::String);
        f.setFieldName(QStringLiteral("tmc"));
        // A new field name is read again: tmc comes back as Integer.
        QCOMPARE(f.FieldType(), TFieldType::Integer);
        QCOMPARE(f.DisplayName(), QStringLiteral("tmc"));
        // A column that is not there reads as unknown, which cannot be searched.
        f.setFieldName(QStringLiteral("nosuch"));
        // The unsearchable type is refused with the message, and the field keeps Integer from the
        // previous read.
        QCOMPARE(f.FieldType(), TFieldType::Integer);
        QCOMPARE(dialogs.lastText(), QStringLiteral("Can not query this type data!"));
    }

    // runs counts calls to the dialog runner, which is set in place of the real dialog.
    void executeChecksBeforeTheDialog() {
        ScopedScriptedDialogs dialogs;
        TZTQueryEx q;
        int runs = 0;
        q.setDialogRunner([&runs](TZTQueryEx&) {
            ++runs;
            return true;
        });
        addFields(q);
        // With no connection, Execute fails with the message before the runner is called; runs is
        // still 0 at this point.
        QVERIFY(!q.Execute(true));
        QCOMPARE(dialogs.lastText(), QStringLiteral("没有指定Connection或者ConnectionString"));

        TestHome home;
        auto db = home.openInfo();
        q.setConnection(db.get());
        // Execute opens a closed connection again before running the dialog.
        db->close(); // a closed connection is opened again
        q.Terms().add(term(q, 0, 0, QStringLiteral("a")));
        QVERIFY(q.Execute(true));
        QVERIFY(db->isOpen());
        // Execute(true) keeps the conditions, and after Execute(false) the list is empty. Both
        // calls reached the runner, so runs is now 2.
        QCOMPARE(q.Terms().count(), 1);
        QVERIFY(q.Execute(false));
        QCOMPARE(q.Terms().count(), 0);
        QCOMPARE(runs, 2);

        // A Database that was never opened fails with the connection error, and the runner is not
        // called.
        Database broken;
        q.setConnection(&broken);
        QVERIFY(!q.Execute(true));
        QCOMPARE(dialogs.lastText(), QStringLiteral("ADOConnection连接错误"));

        TZTQueryEx noFields;
        noFields.setConnection(db.get());
        // This runner would succeed, but runs stays at 2: a builder without fields fails before
        // the dialog.
        noFields.setDialogRunner([&runs](TZTQueryEx&) { return ++runs > 0; });
        QVERIFY(!noFields.Execute(true));
        QCOMPARE(runs, 2);
    }

    // Keystrokes of the date editor: each row starts from 2023-01-31 with the first
    // character selected and types the given keys ("<" left, ">" right).
    void dateEditorKeys_data() {
        // position is a character index in yyyy-MM-dd. Year digits are 0 to 3, the month is 5 and
        // 6, and the day is 8 and 9; 4 and 7 are separators and are never selected.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        // Eight digits fill every place; the cursor ends on the last day digit, 9, rather than
        // moving past it.
        QTest::newRow("full date") << "19990315"
                                   << "1999-03-15" << 9;
        QTest::newRow("skips separators") << "2024"
                                          << "2024-01-31" << 5;
        QTest::newRow("year must start with 1 or 2") << "3"
                                                     << "2023-01-31" << 0;
        // 1 and then 0 in the first two year places give a year below the range, so it is raised
        // to the lower limit 1899.
        QTest::newRow("year below range") << "10"
                                          << "1899-01-31" << 2;
        QTest::newRow("letters ignored") << "a2x"
                                         << "2023-01-31" << 1;
        QTest::newRow("dash completes year") << "-"
                                             << "2023-01-31" << 5;
        QTest::newRow("dash completes month") << "-3-"
                                              << "2023-03-31" << 8;
        // A 1 in the month's first place reads as 11 for now, which lowers day 31 to 30. The dash
        // then completes month 01, and the day stays 30.
        QTest::newRow("lone month digit 1") << "-1-"
                                            << "2023-01-30" << 8;
        QTest::newRow("typed with dashes") << "2024-2-15"
                                           << "2024-02-15" << 9;
        QTest::newRow("dash in the day ignored") << "--1-"
                                                 << "2023-01-11" << 9;
        QTest::newRow("month first digit above 1") << "-5"
                                                   << "2023-05-31" << 8;
        QTest::newRow("month 1x above 12") << "-1"
                                           << "2023-11-30" << 6;
        // The passing month 11 has lowered the day already.
        QTest::newRow("month pair 13") << "-13"
                                       << "2023-03-30" << 8;
        QTest::newRow("month pair 00") << "-00"
                                       << "2023-10-31" << 8;
        // Day 31 is lowered to the last day of the new month: 28 in February 2023.
        QTest::newRow("february lowers the day") << "-02"
                                                 << "2023-02-28" << 8;
        // Leap years follow the Gregorian rule: 2024 and 2000 get February 29, and 2100 does not.
        QTest::newRow("leap year february") << "2024-02"
                                            << "2024-02-29" << 8;
        QTest::newRow("century not leap") << "2100-02"
                                          << "2100-02-28" << 8;
        QTest::newRow("400 years leap") << "2000-02"
                                        << "2000-02-29" << 8;
        QTest::newRow("day first digit above 3") << "--7"
                                                 << "2023-01-07" << 9;
        QTest::newRow("day 00") << "--00"
                                << "2023-01-10" << 9;
        QTest::newRow("day beyond month") << "-04-31"
                                          << "2023-04-30" << 9;
        // Three moves right go 0, 1, 2, 3; the fourth skips the separator to 5, and the left move
        // goes back to 3.
        QTest::newRow("left and right") << ">>>><"
                                        << "2023-01-31" << 3;
        QTest::newRow("left at start") << "<<"
                                       << "2023-01-31" << 0;
        // After the day is typed the cursor is on 9, the last place, and moving right leaves it
        // there.
        QTest::newRow("right at end") << "--9>>"
                                      << "2023-01-09" << 9;
    }
    void dateEditorKeys() {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, position);
        DateEditState state(QDate(2023, 1, 31));
        // < and > are cursor moves; every other character, including letters and dashes, goes to
        // typeChar.
        for (const QChar c : keys) {
            if (c == QLatin1Char('<'))
                state.moveLeft();
            else if (c == QLatin1Char('>'))
                state.moveRight();
            else
                state.typeChar(c);
        }
        QCOMPARE(state.text(), text);
        QCOMPARE(state.position(), position);
        // Every row, including the ones that clamp or ignore keys, must end with a valid date.
        QVERIFY(state.date().isValid());
    }

    void dateEditorLimits() {
        // The constructor clamps the whole date to the range 1899-01-01 to 2999-12-31, month and
        // day included.
        QCOMPARE(DateEditState(QDate(1850, 5, 5)).text(), QStringLiteral("1899-01-01"));
        QCOMPARE(DateEditState(QDate(3100, 5, 5)).text(), QStringLiteral("2999-12-31"));
        DateEditState state(QDate(2023, 1, 1));
        state.setPosition(4); // a separator is never selected
        QCOMPARE(state.position(), 5);
        state.setPosition(0);
        for (const QChar c : QStringLiteral("2999"))
            state.typeChar(c);
        // Typing restarts from the first year digit of 2999-01-01.
        state.setPosition(0);
        state.typeChar(QLatin1Char('2'));
        state.typeChar(QLatin1Char('9')); // 2999 stays within the range
        QCOMPARE(state.date(), QDate(2999, 1, 1));
    }
};

QTEST_MAIN(TestQueryBuilder)
#include "tst_querybuilder.moc"
