#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qorvel::office {

// An Office package (.xlsx, .docx: a zip archive) held in memory, entry by
// entry, so that its XML parts can be edited and the whole written anew.
// Packages come from outside: sizes are bounded and entry names are never
// used as paths.
class ZipPackage {
public:
    // Limits on what is read: the sum of the entries' sizes and their number.
    static constexpr qint64 kMaxTotalBytes = 256 * 1024 * 1024;
    static constexpr int kMaxEntries = 20000;

    // Reads every entry of the archive. False with a message when the bytes
    // are not a readable zip archive or exceed the limits.
    bool load(const QByteArray &bytes, QString *error = nullptr);

    QStringList names() const;
    bool contains(const QString &name) const;
    QByteArray entry(const QString &name) const;
    // Replaces an entry, or adds it at the end.
    void setEntry(const QString &name, const QByteArray &data);
    void removeEntry(const QString &name);

    // Writes the archive to file (Deflate), replacing it only when the whole
    // archive was written: a failed write leaves no half-written file.
    bool save(const QString &file, QString *error = nullptr) const;

private:
    QList<QPair<QString, QByteArray>> entries_;
};

} // namespace qorvel::office
