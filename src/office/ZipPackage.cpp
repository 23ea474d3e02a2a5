#include "office/ZipPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace qorvel::office {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool ZipPackage::load(const QByteArray &bytes, QString *error)
{
    entries_.clear();
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t *src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &ze);
    if (!src) {
        zip_error_fini(&ze);
        setError(error, QStringLiteral("文件不是有效的 Office 文档（zip）。"));
        return false;
    }
    zip_t *z = zip_open_from_source(src, ZIP_RDONLY, &ze);
    zip_error_fini(&ze);
    if (!z) {
        zip_source_free(src);
        setError(error, QStringLiteral("文件不是有效的 Office 文档（zip）。"));
        return false;
    }
    const zip_int64_t n = zip_get_num_entries(z, 0);
    bool ok = n >= 0 && n <= kMaxEntries;
    qint64 total = 0;
    for (zip_int64_t i = 0; ok && i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || !st.name) {
            ok = false;
            break;
        }
        total += qint64(st.size);
        if (total > kMaxTotalBytes) {
            ok = false;
            break;
        }
        QByteArray data;
        data.resize(qsizetype(st.size));
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) {
            ok = false;
            break;
        }
        const zip_int64_t got = st.size == 0 ? 0 : zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size)) {
            ok = false;
            break;
        }
        entries_.append({QString::fromUtf8(st.name), data});
    }
    zip_discard(z); // also frees the source
    if (!ok) {
        entries_.clear();
        setError(error, QStringLiteral("文件不是有效的 Office 文档，或内容过大。"));
    }
    return ok;
}

QStringList ZipPackage::names() const
{
    QStringList l;
    for (const auto &e : entries_)
        l << e.first;
    return l;
}

bool ZipPackage::contains(const QString &name) const
{
    for (const auto &e : entries_)
        if (e.first == name)
            return true;
    return false;
}

QByteArray ZipPackage::entry(const QString &name) const
{
    for (const auto &e : entries_)
        if (e.first == name)
            return e.second;
    return QByteArray();
}

void ZipPackage::setEntry(const QString &name, const QByteArray &data)
{
    for (auto &e : entries_)
        if (e.first == name) {
            e.second = data;
            return;
        }
    entries_.append({name, data});
}

void ZipPackage::removeEntry(const QString &name)
{
    entries_.removeIf([&](const QPair<QString, QByteArray> &e) { return e.first == name; });
}

bool ZipPackage::save(const QString &file, QString *error) const
{
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    int ze = 0;
    zip_t *z = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &ze);
    if (!z) {
        setError(error, QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(file)));
        return false;
    }
    bool ok = true;
    for (const auto &e : entries_) {
        zip_source_t *s = zip_source_buffer(z, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        if (!s) {
            ok = false;
            break;
        }
        const QByteArray name = e.first.toUtf8();
        const zip_int64_t idx = zip_file_add(z, name.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(s);
            ok = false;
            break;
        }
        zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, 0);
    }
    if (!ok) {
        zip_discard(z);
        QFile::remove(part);
        setError(error, QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(file)));
        return false;
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        QFile::remove(part);
        setError(error, QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(file)));
        return false;
    }
    QFile::remove(file);
    if (!QFile::rename(part, file)) {
        QFile::remove(part);
        setError(error, QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(file)));
        return false;
    }
    return true;
}

} // namespace qorvel::office
