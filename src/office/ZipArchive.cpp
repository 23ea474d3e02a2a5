#include "office/ZipArchive.h"

#include "app/SeamsErrors.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <zip.h>

#include <algorithm>
#include <ctime>

namespace qorvel::office {

namespace {

constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixSymlink = 0120000;

QString libzipMessage(zip_error_t *e)
{
    return QString::fromUtf8(zip_error_strerror(e));
}

QString archiveMessage(zip_t *z)
{
    return QString::fromUtf8(zip_strerror(z));
}

bool isAscii(const QByteArray &b)
{
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QString decodeName(const QByteArray &raw, const QByteArray &strict, bool *utf8Flag)
{
    *utf8Flag = false;
    if (isAscii(raw))
        return QString::fromLatin1(raw);
    // libzip's strict reading converts a name without the flag from CP437,
    // which changes any byte above 0x7f; an unchanged name carried the flag.
    if (strict == raw) {
        *utf8Flag = true;
        return QString::fromUtf8(raw);
    }
    const QString gbk = fromGbk(raw);
    if (toGbk(gbk) == raw)
        return gbk;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString u = utf8(raw);
    if (!utf8.hasError())
        return u;
    return QString::fromUtf8(strict);
}

// Local time_t for the archive's DOS date-time fields (libzip converts with
// the local time zone as well).
time_t toTimeT(const QDateTime &t)
{
    const QDateTime v = t.isValid() ? t : QDateTime::currentDateTime();
    return static_cast<time_t>(v.toSecsSinceEpoch());
}

QByteArray nativePath(const QString &file)
{
#ifdef Q_OS_WIN
    return file.toUtf8();  // libzip's Windows file source takes UTF-8
#else
    return QFile::encodeName(file);
#endif
}

} // namespace

struct ZipReader::Impl {
    QByteArray data;  // kept alive for the buffer source
    zip_t *zip = nullptr;
    QList<ZipEntryInfo> entries;

    ~Impl() { close(); }
    void close()
    {
        if (zip)
            zip_discard(zip);
        zip = nullptr;
        entries.clear();
        data.clear();
    }
    bool scan(QString *error)
    {
        const zip_int64_t n = zip_get_num_entries(zip, 0);
        if (n < 0) {
            setError(error, archiveMessage(zip));
            return false;
        }
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) {
                setError(error, archiveMessage(zip));
                return false;
            }
            ZipEntryInfo e;
            e.index = int(i);
            e.rawName = QByteArray(st.name ? st.name : "");
            const char *strict = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_STRICT);
            e.name = decodeName(e.rawName, QByteArray(strict ? strict : ""), &e.utf8Flag);
            e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
            e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
            e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
            e.method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : 0;
            if (st.valid & ZIP_STAT_MTIME)
                e.modified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
            e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
            e.isDirectory = e.rawName.endsWith('/') || e.rawName.endsWith('\\');
            zip_uint8_t opsys = 0;
            zip_uint32_t attr = 0;
            if (zip_file_get_external_attributes(zip, zip_uint64_t(i), 0, &opsys, &attr) == 0
                && opsys == ZIP_OPSYS_UNIX && ((attr >> 16) & kUnixTypeMask) == kUnixSymlink)
                e.isSymlink = true;
            entries << e;
        }
        return true;
    }
};

ZipReader::ZipReader() : d_(std::make_unique<Impl>()) {}
ZipReader::~ZipReader() = default;

bool ZipReader::openData(const QByteArray &archive, QString *error)
{
    d_->close();
    // libzip takes zero bytes for an empty archive; nobody stores one.
    if (archive.isEmpty()) {
        setError(error, QStringLiteral("不是有效的 ZIP 压缩包（没有内容）"));
        return false;
    }
    d_->data = archive;
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t *src = zip_source_buffer_create(d_->data.constData(), zip_uint64_t(d_->data.size()), 0, &ze);
    if (!src) {
        setError(error, libzipMessage(&ze));
        zip_error_fini(&ze);
        return false;
    }
    d_->zip = zip_open_from_source(src, ZIP_RDONLY, &ze);
    if (!d_->zip) {
        zip_source_free(src);
        setError(error, QStringLiteral("不是有效的 ZIP 压缩包（%1）").arg(libzipMessage(&ze)));
        zip_error_fini(&ze);
        d_->close();
        return false;
    }
    zip_error_fini(&ze);
    if (!d_->scan(error)) {
        d_->close();
        return false;
    }
    return true;
}

bool ZipReader::openFile(const QString &file, QString *error)
{
    d_->close();
    if (QFileInfo(file).isFile() && QFileInfo(file).size() == 0) {
        setError(error, QStringLiteral("无法打开压缩文件 %1（文件是空的）").arg(file));
        return false;
    }
    int code = 0;
    d_->zip = zip_open(nativePath(file).constData(), ZIP_RDONLY, &code);
    if (!d_->zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        setError(error, QStringLiteral("无法打开压缩文件 %1（%2）").arg(file, libzipMessage(&ze)));
        zip_error_fini(&ze);
        return false;
    }
    if (!d_->scan(error)) {
        d_->close();
        return false;
    }
    return true;
}

bool ZipReader::isOpen() const { return d_->zip != nullptr; }
void ZipReader::close() { d_->close(); }
int ZipReader::count() const { return int(d_->entries.size()); }
const QList<ZipEntryInfo> &ZipReader::entries() const { return d_->entries; }

QStringList ZipReader::entryNames() const
{
    QStringList l;
    for (const ZipEntryInfo &e : d_->entries)
        l << e.name;
    return l;
}

int ZipReader::indexOf(const QString &name) const
{
    for (const ZipEntryInfo &e : d_->entries)
        if (e.name == name)
            return e.index;
    return -1;
}

bool ZipReader::read(const QString &name, QByteArray *data, qint64 maxBytes, QString *error) const
{
    const int i = indexOf(name);
    if (i < 0) {
        setError(error, QStringLiteral("压缩包中没有 %1").arg(name));
        return false;
    }
    return read(i, data, maxBytes, error);
}

bool ZipReader::read(int index, QByteArray *data, qint64 maxBytes, QString *error) const
{
    data->clear();
    if (!d_->zip || index < 0 || index >= d_->entries.size()) {
        setError(error, QStringLiteral("压缩包中没有该项"));
        return false;
    }
    const ZipEntryInfo &e = d_->entries[index];
    if (e.isDirectory) {
        setError(error, QStringLiteral("%1 是文件夹").arg(e.name));
        return false;
    }
    if (e.isSymlink) {
        setError(error, QStringLiteral("%1 是符号链接").arg(e.name));
        return false;
    }
    if (e.encrypted) {
        setError(error, QStringLiteral("%1 已加密").arg(e.name));
        return false;
    }
    if (e.size > quint64(maxBytes)) {
        setError(error, QStringLiteral("%1 解压后 %2 字节，超过上限 %3 字节").arg(e.name).arg(e.size).arg(maxBytes));
        return false;
    }
    zip_file_t *f = zip_fopen_index(d_->zip, zip_uint64_t(index), 0);
    if (!f) {
        setError(error, QStringLiteral("无法读取 %1（%2）").arg(e.name, archiveMessage(d_->zip)));
        return false;
    }
    // Read in chunks and stop one chunk past the bound: the declared size
    // may be false, and only what was actually inflated counts.
    QByteArray out;
    out.reserve(qsizetype(std::min<quint64>(e.size, 16u << 20)));
    char buf[64 * 1024];
    bool ok = true;
    QString why;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            ok = false;
            why = QStringLiteral("%1 数据损坏（%2）").arg(e.name, QString::fromUtf8(zip_file_strerror(f)));
            break;
        }
        if (n == 0)
            break;
        if (out.size() + n > maxBytes) {
            ok = false;
            why = QStringLiteral("%1 解压后超过上限 %2 字节").arg(e.name).arg(maxBytes);
            break;
        }
        out.append(buf, qsizetype(n));
    }
    zip_fclose(f);
    if (ok && quint64(out.size()) != e.size) {
        ok = false;
        why = QStringLiteral("%1 解压后 %2 字节，与记录的 %3 字节不符").arg(e.name).arg(out.size()).arg(e.size);
    }
    if (!ok) {
        setError(error, why);
        return false;
    }
    *data = std::move(out);
    return true;
}

namespace {

// An archive being written into a growing memory buffer.
struct MemoryArchive {
    zip_source_t *src = nullptr;
    zip_t *zip = nullptr;

    ~MemoryArchive()
    {
        if (zip)
            zip_discard(zip);
        if (src)
            zip_source_free(src);
    }

    // Starts from the bytes of an existing archive, or an empty one.
    bool open(const QByteArray &initial, QString *error)
    {
        zip_error_t ze;
        zip_error_init(&ze);
        // The source copies nothing: initial must outlive the archive.
        src = zip_source_buffer_create(initial.isEmpty() ? nullptr : initial.constData(),
                                       zip_uint64_t(initial.size()), 0, &ze);
        if (!src) {
            setError(error, libzipMessage(&ze));
            zip_error_fini(&ze);
            return false;
        }
        zip_source_keep(src);  // the bytes are read back after zip_close
        zip = zip_open_from_source(src, initial.isEmpty() ? ZIP_TRUNCATE : 0, &ze);
        if (!zip) {
            setError(error, QStringLiteral("不是有效的 ZIP 压缩包（%1）").arg(libzipMessage(&ze)));
            zip_error_fini(&ze);
            return false;
        }
        zip_error_fini(&ze);
        return true;
    }

    bool add(const ZipNewEntry &e, QString *error)
    {
        zip_source_t *data = zip_source_buffer(zip, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        if (!data) {
            setError(error, archiveMessage(zip));
            return false;
        }
        const QByteArray name = e.rawName.isEmpty() ? e.name.toUtf8() : e.rawName;
        const zip_flags_t enc = e.rawName.isEmpty() ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
        const zip_int64_t idx = zip_file_add(zip, name.constData(), data, enc | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(data);
            setError(error, archiveMessage(zip));
            return false;
        }
        const zip_uint64_t i = zip_uint64_t(idx);
        if (zip_set_file_compression(zip, i, e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0
            || zip_file_set_mtime(zip, i, toTimeT(e.modified), 0) != 0
            || (e.unixMode != 0
                && zip_file_set_external_attributes(zip, i, 0, ZIP_OPSYS_UNIX, zip_uint32_t(e.unixMode) << 16)
                       != 0)) {
            setError(error, archiveMessage(zip));
            return false;
        }
        return true;
    }

    // Writes the archive and returns its bytes.
    bool finish(QByteArray *out, QString *error)
    {
        if (zip_close(zip) != 0) {
            setError(error, archiveMessage(zip));
            return false;
        }
        zip = nullptr;
        if (zip_source_open(src) != 0) {
            setError(error, QStringLiteral("无法读取生成的压缩包"));
            return false;
        }
        QByteArray bytes;
        char buf[64 * 1024];
        zip_int64_t n;
        while ((n = zip_source_read(src, buf, sizeof buf)) > 0)
            bytes.append(buf, qsizetype(n));
        zip_source_close(src);
        if (n < 0) {
            setError(error, QStringLiteral("无法读取生成的压缩包"));
            return false;
        }
        *out = std::move(bytes);
        return true;
    }
};

} // namespace

bool writeZip(const QList<ZipNewEntry> &entries, QByteArray *archive, QString *error)
{
    MemoryArchive a;
    if (!a.open(QByteArray(), error))
        return false;
    for (const ZipNewEntry &e : entries)
        if (!a.add(e, error))
            return false;
    return a.finish(archive, error);
}

bool writeZipFile(const QString &file, const QList<ZipNewEntry> &entries, QString *error)
{
    QByteArray bytes;
    if (!writeZip(entries, &bytes, error))
        return false;
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        setError(error, QStringLiteral("无法写入文件 %1（%2）").arg(file, f.errorString()));
        return false;
    }
    return true;
}

bool replaceEntries(const QByteArray &archive, const QList<ZipReplacement> &replacements, QByteArray *out,
                    QString *error)
{
    MemoryArchive a;
    if (!a.open(archive, error))
        return false;
    for (const ZipReplacement &r : replacements) {
        const QByteArray name = r.name.toUtf8();
        const zip_int64_t idx = zip_name_locate(a.zip, name.constData(), 0);
        if (idx < 0) {
            if (!a.add(ZipNewEntry{.name = r.name, .data = r.data}, error))
                return false;
            continue;
        }
        zip_source_t *data = zip_source_buffer(a.zip, r.data.constData(), zip_uint64_t(r.data.size()), 0);
        if (!data || zip_file_replace(a.zip, zip_uint64_t(idx), data, 0) != 0) {
            if (data)
                zip_source_free(data);
            setError(error, archiveMessage(a.zip));
            return false;
        }
        zip_file_set_mtime(a.zip, zip_uint64_t(idx), std::time(nullptr), 0);
    }
    return a.finish(out, error);
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// ZipPackage

bool ZipPackage::load(const QByteArray &bytes, QString *error)
{
    entries_.clear();
    ZipReader reader;
    if (!reader.openData(bytes)) {
        setError(error, QStringLiteral("文件不是有效的 Office 文档（zip）。"));
        return false;
    }
    bool ok = reader.count() <= kMaxEntries;
    qint64 total = 0;
    for (const ZipEntryInfo &e : reader.entries()) {
        if (!ok)
            break;
        QByteArray data;
        if (!e.isDirectory && !reader.read(e.index, &data, kMaxTotalBytes - total)) {
            ok = false;
            break;
        }
        total += data.size();
        entries_.append({e.name, data});
    }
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
    return std::any_of(entries_.cbegin(), entries_.cend(), [&](const auto &e) { return e.first == name; });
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
    QList<ZipNewEntry> out;
    for (const auto &e : entries_)
        out.append(ZipNewEntry{.name = e.first, .data = e.second});
    if (!writeZipFile(file, out)) {
        setError(error, QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(file)));
        return false;
    }
    return true;
}

} // namespace qorvel::office
