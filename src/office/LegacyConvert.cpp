#include "office/LegacyConvert.h"

#include "app/SeamsErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace qorvel::office {

namespace {

// A converted office file is never larger than this.
constexpr qint64 kMaxConvertedBytes = 256 * 1024 * 1024;

QString notInstalledMessage(const QString &file, const QString &suffix)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    return QStringLiteral("“%1”是旧格式（.%2）文件，需要安装 LibreOffice 才能转换。"
                          "请安装 LibreOffice，或在 Word/Excel 中把它另存为 .%3 格式后再使用。")
        .arg(QFileInfo(file).fileName(), ext, suffix);
}

} // namespace

bool isLegacyOfficeFile(const QString &fileName) { return !modernSuffix(fileName).isEmpty(); }

QString modernSuffix(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("doc"))
        return QStringLiteral("docx");
    if (ext == QLatin1String("xls"))
        return QStringLiteral("xlsx");
    return QString();
}

QString findLibreOffice()
{
    for (const QString &name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QString convertLegacyFile(const QString &file, const QString &suffix, const QString &outDir, QString *error,
                          int timeoutMs)
{
    const QString program = findLibreOffice();
    if (program.isEmpty()) {
        setError(error, notInstalledMessage(file, suffix));
        return QString();
    }
    QTemporaryDir profile;
    if (!profile.isValid() || !QDir().mkpath(outDir)) {
        setError(error, QStringLiteral("无法建立临时文件夹，不能转换“%1”。").arg(QFileInfo(file).fileName()));
        return QString();
    }
    const QString target = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + suffix);
    QFile::remove(target);
    QProcess p;
    p.setProgram(program);
    p.setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                    QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), suffix,
                    QStringLiteral("--outdir"), outDir, file});
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    const QString name = QFileInfo(file).fileName();
    if (!p.waitForStarted(30000)) {
        setError(error, QStringLiteral("无法启动 LibreOffice（%1），不能转换“%2”。").arg(program, name));
        return QString();
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        setError(error, QStringLiteral("LibreOffice 转换“%1”超时。请在 Word/Excel 中把它另存为 .%2 格式后再使用。")
                            .arg(name, suffix));
        return QString();
    }
    const QFileInfo out(target);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !out.isFile() || out.size() == 0) {
        const QString said = QString::fromLocal8Bit(p.readAll()).trimmed().left(300);
        setError(error, QStringLiteral("LibreOffice 未能把“%1”转换为 .%2 格式%3。请在 Word/Excel 中把它另存为 .%2 格式后再使用。")
                            .arg(name, suffix, said.isEmpty() ? QString() : QStringLiteral("（%1）").arg(said)));
        return QString();
    }
    return target;
}

std::optional<QByteArray> convertLegacyBytes(const QByteArray &bytes, const QString &fileName, QString *error,
                                             int timeoutMs)
{
    const QString suffix = modernSuffix(fileName);
    if (suffix.isEmpty()) {
        setError(error, QStringLiteral("“%1”不是 .doc 或 .xls 文件。").arg(fileName));
        return std::nullopt;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        setError(error, QStringLiteral("无法建立临时文件夹，不能转换“%1”。").arg(fileName));
        return std::nullopt;
    }
    // The name inside the folder is ours: only the suffix of the stored name counts.
    const QString ownName = QStringLiteral("template.") + QFileInfo(fileName).suffix().toLower();
    const QString source = dir.filePath(ownName);
    QFile in(source);
    if (!in.open(QIODevice::WriteOnly) || in.write(bytes) != bytes.size()) {
        setError(error, QStringLiteral("无法写入临时文件，不能转换“%1”。").arg(fileName));
        return std::nullopt;
    }
    in.close();
    QString why;
    const QString converted = convertLegacyFile(source, suffix, dir.filePath(QStringLiteral("out")), &why, timeoutMs);
    if (converted.isEmpty()) {
        // Name the user's file, not the temporary one.
        setError(error, why.replace(ownName, fileName));
        return std::nullopt;
    }
    QFile out(converted);
    if (out.size() > kMaxConvertedBytes || !out.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("无法读取“%1”转换后的文件。").arg(fileName));
        return std::nullopt;
    }
    return out.readAll();
}

} // namespace qorvel::office
