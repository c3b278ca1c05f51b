// The small Pascal source and the whole-file helpers of the window tests.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

inline const char* const PascalSource =
    "program Hello;\r\n"
    "{ says hello }\r\n"
    "begin\r\n"
    "  WriteLn('Hello, world', #13, $FF);\r\n"
    "end.\r\n";

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
