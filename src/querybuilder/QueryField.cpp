// Field items of the query builder and their property rules.
#include "QueryField.h"
#include "TZTQueryEx.h"

#include "data/Database.h"
#include "shell/Dialogs.h"

// Sorts column types into the groups the query builder works with, and keeps a TField's properties
// consistent as they are set. Changing the table clears the column, and naming a column (with
// automatic checking on) asks the owner's open connection for that column's type. The lookup runs
// an empty SELECT, maps the column's Qt type to a TFieldType, and hands it to setFieldType, which
// refuses any type before which Unknown does not come. Numeric bounds never cross, and a select
// list line holds "value=caption".
bool isSearchable(TFieldType type) {
    // Depends on enum order: only enumerators declared before Unknown pass.
    return type < TFieldType::Unknown;
}

bool isTextType(TFieldType type) {
    return type == TFieldType::String || type == TFieldType::WideString || type == TFieldType::FixedChar ||
           type == TFieldType::Memo;
}

bool isIntegerType(TFieldType type) {
    return type == TFieldType::SmallInt || type == TFieldType::Integer || type == TFieldType::Word ||
           type == TFieldType::AutoInc || type == TFieldType::LargeInt;
}

bool isFloatType(TFieldType type) {
    return type == TFieldType::Float || type == TFieldType::Currency;
}

bool isDateTimeType(TFieldType type) {
    return type == TFieldType::Date || type == TFieldType::Time || type == TFieldType::DateTime;
}

void TField::setAutoCheckType(bool on) {
    m_autoCheckType = on;
    // Checking on switch-on gives an already named column its type at once.
    if (on)
        checkType();
}

void TField::setTableName(const QString& name) {
    m_tableName = name.trimmed();
    // A column picked for the previous table is dropped; the display name is left alone.
    m_fieldName.clear();
}

void TField::setFieldName(const QString& name) {
    m_fieldName = name;
    // Each new column name also resets the display name.
    m_displayName = name;
    if (m_autoCheckType)
        checkType();
}

bool TField::setFieldType(TFieldType type) {
    // On refusal a warning is shown and the current type stays.
    if (!isSearchable(type)) {
        Dialogs::instance().message(Dialogs::Icon::Warning, Dialogs::Buttons::Ok,
                                    QStringLiteral("Can not query this type data!"));
        return false;
    }
    m_fieldType = type;
    return true;
}

// The bound being set gives way: the other bound stays as it was.
void TField::setNumericMin(double value) {
    // With max 10, setNumericMin(15) stores 10.
    m_numericMin = qMin(value, m_numericMax);
}

void TField::setNumericMax(double value) {
    // With min 5, setNumericMax(3) stores 5.
    m_numericMax = qMax(value, m_numericMin);
}

QString TField::selectValue(const QString& line) {
    // Splits at the first '=': "a=b=c" gives value "a" and caption "b=c"; a line without '=' is
    // both.
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString TField::selectCaption(const QString& line) {
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.mid(eq + 1);
}

// Reads the column's type from an empty result of its table; any failure gives "unknown",
// which the builder then refuses like any other type it cannot search.
void TField::checkType() {
    // Returns quietly, with no query and no warning.
    if (m_tableName.isEmpty() || m_fieldName.isEmpty())
        return;
    TFieldType found = TFieldType::Unknown;
    // No owner or a closed connection leaves the type Unknown.
    Database* db = m_owner ? m_owner->Connection() : nullptr;
    if (db && db->isOpen()) {
        try {
            QSqlQuery query =
                db->run(QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE 1<>1"));
            const QSqlRecord record = query.record();
            const int index = record.indexOf(m_fieldName);
            if (index >= 0) {
                switch (record.field(index).metaType().id()) {
                case QMetaType::QString:
                    found = TFieldType::String;
                    break;
                case QMetaType::Short:
                case QMetaType::UShort:
                    found = TFieldType::SmallInt;
                    break;
                case QMetaType::Int:
                case QMetaType::UInt:
                    found = TFieldType::Integer;
                    break;
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                    found = TFieldType::LargeInt;
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    found = TFieldType::Float;
                    break;
                case QMetaType::Bool:
                    found = TFieldType::Boolean;
                    break;
                case QMetaType::QDate:
                    found = TFieldType::Date;
                    break;
                case QMetaType::QTime:
                    found = TFieldType::Time;
                    break;
                case QMetaType::QDateTime:
                    found = TFieldType::DateTime;
                    break;
                case QMetaType::QByteArray:
                    found = TFieldType::Blob;
                    break;
                // Types not listed here stay Unknown.
                default:
                    break;
                }
            }
        } catch (const DbError&) {
        }
    }
    // An Unknown result brings the warning and keeps the earlier type.
    setFieldType(found);
}
