#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace qorvel {

// The GBK bytes of a text (code page 936). Characters that have no GBK form
// are dropped, so the result holds only the characters GBK can carry.
QByteArray toGbk(const QString &text);
QByteArray toGbk(QStringView text);

// Decodes GBK bytes; bytes that do not form a GBK character are dropped.
QString fromGbk(const QByteArray &bytes);

} // namespace qorvel
