#include "text/Gbk.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qorvel;

TEST(Gbk, EncodesChineseAndDropsWhatGbkCannotCarry)
{
    EXPECT_EQ(toGbk(QStringLiteral("中国")), QByteArray("\xD6\xD0\xB9\xFA"));
    EXPECT_EQ(toGbk(QStringLiteral("a1")), QByteArray("a1"));
    EXPECT_EQ(toGbk(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), QByteArray("ab")); // emoji dropped
    EXPECT_EQ(toGbk(QString()), QByteArray());
    EXPECT_EQ(fromGbk(QByteArray("\xD6\xD0\xB9\xFA")), QStringLiteral("中国"));
}

TEST(Gbk, LongTextsLoneSurrogatesAndOtherThreads)
{
    // Beyond the converter's stack buffer.
    const QString longText = QString(100, QChar(u'中')) + QStringLiteral("x");
    const QByteArray longGbk = toGbk(longText);
    ASSERT_EQ(longGbk.size(), 201);
    EXPECT_EQ(longGbk.left(2), QByteArray("\xD6\xD0"));
    EXPECT_EQ(fromGbk(longGbk), longText);

    QString lone = QStringLiteral("a");
    lone.append(QChar(char16_t(0xD800)));
    lone.append(QStringLiteral("b"));
    lone.append(QChar(char16_t(0xDC00)));
    EXPECT_EQ(toGbk(lone), QByteArray("ab"));

    // Each thread converts with its own converter.
    QByteArray fromThread;
    std::thread t([&] { fromThread = toGbk(QStringLiteral("国")); });
    t.join();
    EXPECT_EQ(fromThread, QByteArray("\xB9\xFA"));
    EXPECT_EQ(toGbk(QStringLiteral("国")), QByteArray("\xB9\xFA"));
}
