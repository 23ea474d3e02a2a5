#include "cli/Command.h"

#include "text/Pinyin.h"

#include <climits>

namespace qorvel::cli {

static int runPinyin(const QStringList &argList, QTextStream &out, QTextStream &err)
{
    static const char *const usage = "用法: qorvel-cli pinyin [--full] [--flags N] [--max N] TEXT...\n";
    Args args(argList);
    const bool full = args.takeFlag(QStringLiteral("--full"));
    QString flagsText;
    QString maxText;
    const bool hasFlags = args.take(QStringLiteral("--flags"), &flagsText);
    const bool hasMax = args.take(QStringLiteral("--max"), &maxText);
    const QStringList texts = args.positional();
    if (texts.isEmpty() || !args.leftoverOption().isEmpty()) {
        err << usage;
        return BadInput;
    }
    bool ok = true;
    int flags = hasFlags ? flagsText.toInt(&ok) : 0;
    if (!ok) {
        err << "--flags 须为整数: " << flagsText << "\n";
        return BadInput;
    }
    const int maxLength = hasMax ? maxText.toInt(&ok) : INT_MAX;
    if (!ok) {
        err << "--max 须为整数: " << maxText << "\n";
        return BadInput;
    }
    if (full && flags >= 0)
        flags |= PinyinWholeSyllables;

    const bool initials = !full && !hasFlags && !hasMax;
    for (const QString &text : texts)
        out << (initials ? PinyinInitials(text) : GbkToPinyin(text, flags, maxLength)) << "\n";
    return Ok;
}

static Registrar reg({QStringLiteral("pinyin"), QStringLiteral("[--full] [--flags N] [--max N] TEXT..."),
                      QStringLiteral("输出每个 TEXT 的拼音首字母（一行一个）；给出 --flags/--max 时按标志位转换"
                                     "（1 全拼，2 无读音记 ?，4 保留符号；--max 截断长度，缺省不截断），--full 即 --flags 1。"),
                      runPinyin});

} // namespace qorvel::cli
