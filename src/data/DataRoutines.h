#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace qorvel {

class Database;

// Small shared query routines and value helpers. Table and field names passed
// here are constants of the code; every value is bound.
namespace data {

// 0 for a null (or empty, or non-numeric) value, otherwise the value as a number.
double NullToZero(const QVariant &value);

// Runs the statement and returns the named field of its first row as text,
// empty when there is no row.
QString QueryFieldValue(const Database &db, const QString &sql, const QVariantList &binds,
                        const QString &field);

// "select <valueField> from <table> where <keyField>=?": first row's value.
int LookupInt(const Database &db, const QString &table, const QString &keyField,
              const QString &valueField, qint64 key);
QString LookupText(const Database &db, const QString &table, const QString &keyField,
                   const QString &valueField, qint64 key);

// max(field) of the table, 0 when the table is empty.
int MaxOf(const Database &db, const QString &table, const QString &field);
// Largest dwOrder among the children of a department, 0 without children.
int MaxChildOrder(const Database &db, qint64 parentId);
// count(field) of the table, restricted by the condition (SQL with ? marks
// bound to binds) when the condition is not empty.
int CountOf(const Database &db, const QString &table, const QString &field,
            const QString &condition = QString(), const QVariantList &binds = {});

int NextFileId(const Database &db);
int NextModelId(const Database &db);
int NextEquipmentId(const Database &db);
int NextSparePartId(const Database &db);

// Names from the top-level department down to the given one, each followed by
// a backslash ("A\B\C\"); empty for an unknown id.
QString DepartmentPath(const Database &db, qint64 departmentId);

QString DotsToDashes(const QString &text);
// "2008.5" -> "2008-05-01" (ISO, the system's short date format); empty for
// empty input or a text that is not a year and month.
QString MonthStartDateText(const QString &text);
// Creates the folder when needed, then a new, uniquely named empty file in it,
// and returns its full name (empty when it cannot be created).
QString NewTempFileName(const QString &folder);
// value x 10^n rounded to the nearest integer (an exact half to the even
// neighbour), divided by 10^n. Works on the double as stored: 2.345 at two
// digits gives 2.34.
double RoundDecimals(int digits, double value);
// Decimal numbers 1 .. 2^n - 1 that share at least one bit with the mask,
// ascending, separated by ",".
QString MatchingFlagValues(int bitCount, qint64 mask);

// Period text of registrations and monthly plans: "2009年05月".
QString MonthPeriodText(int year, int month);
// Period text of annual plans: "2009年".
QString YearPeriodText(int year);

// Path code of a department: parent code + order (two digits below 10).
QString PathCode(const QString &parentCode, int order);

} // namespace data
} // namespace qorvel
