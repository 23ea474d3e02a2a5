#include "text/Gbk.h"

#include <gtest/gtest.h>

using namespace qorvel;

TEST(Gbk, EncodesChineseAndDropsWhatGbkCannotCarry)
{
    EXPECT_EQ(toGbk(QStringLiteral("中国")), QByteArray("\xD6\xD0\xB9\xFA"));
    EXPECT_EQ(toGbk(QStringLiteral("a1")), QByteArray("a1"));
    EXPECT_EQ(toGbk(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), QByteArray("ab")); // emoji dropped
    EXPECT_EQ(toGbk(QString()), QByteArray());
    EXPECT_EQ(fromGbk(QByteArray("\xD6\xD0\xB9\xFA")), QStringLiteral("中国"));
}
