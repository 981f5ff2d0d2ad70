// Condition items, the comparison table and the value checks of "添加条件".
#include "QueryTerms.h"

#include <QDateTime>

// Any logic other than exactly "OR" is shown as "并且", including an empty one.
QString TTerm::logicCaption() const {
    return logic == QLatin1String("OR") ? QStringLiteral("或者") : QStringLiteral("并且");
}

QString TTerm::operatorCaption() const {
    if (op == QLatin1String("="))
        return QStringLiteral("等与");
    if (op == QLatin1String("<"))
        return QStringLiteral("小于");
    if (op == QLatin1String(">"))
        return QStringLiteral("大于");
    if (op == QLatin1String(">="))
        return QStringLiteral("大于等与");
    if (op == QLatin1String("<="))
        return QStringLiteral("小于等与");
    if (op == QLatin1String("<>"))
        return QStringLiteral("不等于");
    // LIKE captions are taken from where the pattern has its "%" wildcards. A leading "%" is
    // always a wildcard, because likeLiteral turns a typed one into "\%".
    const bool negated = op == QLatin1String("NOT LIKE");
    if (negated || op == QLatin1String("LIKE")) {
        const bool starts = value.startsWith(QLatin1Char('%'));
        // A typed "%" is written "\%" and is no wildcard.
        int escapes = 0;
        // Counts the backslashes just before the last character. With an even count the final "%"
        // is a wildcard. Example: typed "a\" with 左边等于 becomes "a\\%"; two backslashes are
        // counted, so it ends with a wildcard. Typed "a%" becomes "\%" inside, one backslash, so
        // it does not.
        for (int i = value.size() - 2; i >= 0 && value.at(i) == QLatin1Char('\\'); --i)
            ++escapes;
        const bool ends = value.endsWith(QLatin1Char('%')) && escapes % 2 == 0;
        // "%ab%" gives 包含, "ab%" gives 左边等于 (the value starts with ab), and "%ab" gives 右边等于.
        if (starts && ends && value.size() > 2)
            return negated ? QStringLiteral("不包含") : QStringLiteral("包含");
        if (starts)
            return negated ? QStringLiteral("右边不等于") : QStringLiteral("右边等于");
        if (ends)
            return negated ? QStringLiteral("左边不等于") : QStringLiteral("左边等于");
    }
    // Any other operator has no caption.
    return {};
}

void TTerms::removeAt(int index) {
    // An index out of range is ignored.
    if (index >= 0 && index < count())
        m_items.erase(m_items.begin() + index);
}

// Example: moveUp(2) swaps items 2 and 1 and returns 1. moveUp(0) returns 0 and changes nothing.
int TTerms::moveUp(int index) {
    if (index <= 0 || index >= count())
        return index;
    std::swap(m_items[index], m_items[index - 1]);
    return index - 1;
}

int TTerms::moveDown(int index) {
    if (index < 0 || index >= count() - 1)
        return index;
    std::swap(m_items[index], m_items[index + 1]);
    return index + 1;
}

// Positions 0–5 are offered for every type. Positions 6–11 are offered only for text types.
// makeTerm maps each position to its SQL operator through the same order.
QStringList comparisonsFor(TFieldType type) {
    QStringList list{QStringLiteral("等于"),       QStringLiteral("不等于"), QStringLiteral("大于"),
                     QStringLiteral("大于或等于"), QStringLiteral("小于"),   QStringLiteral("小于或等于")};
    if (isTextType(type))
        list << QStringLiteral("包含") << QStringLiteral("不包含") << QStringLiteral("左边等于")
             << QStringLiteral("左边不等于") << QStringLiteral("右边等于") << QStringLiteral("右边不等于");
    return list;
}

QString shortDateFormat() {
    return QStringLiteral("yyyy-MM-dd");
}

QString shortTimeFormat() {
    return QStringLiteral("HH:mm:ss");
}

QString shortDateTimeFormat() {
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

static QDate parseDate(const QString& text) {
    // Formats are tried in order and the first valid parse wins, so both padded and unpadded month
    // and day numbers are accepted.
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return {};
}

static QTime parseTime(const QString& text) {
    // A time without seconds is read with the seconds as zero.
    for (const char* format : {"H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

// Checks the value against the field type and writes it the way the statement needs it.
// Values written without delimiters (numbers, booleans) can only be numbers or TRUE/FALSE.
static bool normaliseValue(TFieldType type, QString& value, QString* message) {
    // Only the checked branches use the trimmed text. Text types, and any type with no branch
    // here, keep the value exactly as typed.
    const QString text = value.trimmed();
    if (isIntegerType(type)) {
        bool ok = false;
        // toLongLong rejects fractions and exponents, so "1.5" and "1e3" are refused. " 42 " is
        // written as "42".
        const qlonglong number = text.toLongLong(&ok);
        if (!ok) {
            *message = QStringLiteral("请输入整数,Please input Int");
            return false;
        }
        value = QString::number(number);
    } else if (isFloatType(type)) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok || !qIsFinite(number)) {
            *message = QStringLiteral("请输入浮点数,Please input Float");
            return false;
        }
        // The value is rewritten with up to 15 significant digits, so "1e3" becomes "1000".
        value = QString::number(number, 'g', 15);
    } else if (type == TFieldType::Date) {
        const QDate date = parseDate(text);
        if (!date.isValid()) {
            *message = QStringLiteral("请输入日期,Please input Date");
            return false;
        }
        value = date.toString(shortDateFormat());
    } else if (type == TFieldType::Time) {
        const QTime time = parseTime(text);
        if (!time.isValid()) {
            *message = QStringLiteral("请输入时间,Please input Time");
            return false;
        }
        value = time.toString(shortTimeFormat());
    } else if (type == TFieldType::DateTime) {
        // The value is split at the first blank. Without a blank the time is midnight; otherwise
        // the rest must parse as a time.
        const int blank = text.indexOf(QLatin1Char(' '));
        const QDate date = parseDate(blank < 0 ? text : text.left(blank));
        const QTime time = blank < 0 ? QTime(0, 0) : parseTime(text.mid(blank + 1).trimmed());
        if (!date.isValid() || !time.isValid()) {
            *message = QStringLiteral("请输入日期时间,Please input DateTime");
            return false;
        }
        value = QDateTime(date, time).toString(shortDateTimeFormat());
    } else if (type == TFieldType::Boolean) {
        // Only upper-case TRUE and FALSE are accepted, since these are written into the statement
        // without delimiters.
        if (text != QLatin1String("TRUE") && text != QLatin1String("FALSE")) {
            *message = QStringLiteral("请选择真或假");
            return false;
        }
        value = text;
    }
    return true;
}

QString likeLiteral(const QString& typed) {
    QString out;
    out.reserve(typed.size());
    // Example: "50%_off" becomes "50\%\_off".
    for (const QChar c : typed) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

std::optional<TTerm> makeTerm(const TermInput& input, QString* message) {
    QString ignored;
    // Redirected so that normaliseValue can always write a message.
    if (!message)
        message = &ignored;
    message->clear();
    // A missing field or a comparison out of range is refused with an empty message. The dialog
    // shows nothing in that case.
    if (!input.field)
        return std::nullopt;
    const TFieldType type = input.field->FieldType();
    // The range is checked against this field's own list, so positions 6–11 are refused for
    // non-text fields.
    if (input.comparison < 0 || input.comparison >= comparisonsFor(type).size())
        return std::nullopt;
    QString value = input.value;
    if (!normaliseValue(type, value, message))
        return std::nullopt;

    static const char* const operators[] = {
        "=", "<>", ">", ">=", "<", "<=", "LIKE", "NOT LIKE", "LIKE", "NOT LIKE", "LIKE", "NOT LIKE"};
    TTerm term;
    term.logic = input.orLogic ? QStringLiteral("OR") : QStringLiteral("AND");
    term.field = input.field;
    term.op = QLatin1String(operators[input.comparison]);
    // Typed characters are escaped before the wildcards are added, so that only the added "%" act
    // as wildcards. Example: 包含 with "a_b" gives "%a\_b%".
    if (input.comparison >= 6)
        value = likeLiteral(value);
    switch (input.comparison) {
    case 6:
    case 7:
        value = QLatin1Char('%') + value + QLatin1Char('%');
        break;
    case 8:
    case 9:
        value = value + QLatin1Char('%');
        break;
    case 10:
    case 11:
        value = QLatin1Char('%') + value;
        break;
    default:
        break;
    }
    term.value = value;
    term.valueCaption = input.valueCaption;
    return term;
}
