// A fixture whose settings store starts empty for every test.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include "userstore.h"

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storeFile = OpenUserSettings()->fileName();
        QFile::remove(storeFile);
        QDir(storeFile).removeRecursively();
    }
    void TearDown() override
    {
        QFile::remove(storeFile);
        QDir(storeFile).removeRecursively();
    }

    // Replaces the store with text as a user's editor would leave it.
    void writeStore(const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(storeFile).path());
        QFile file(storeFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QByteArray readStore()
    {
        QFile file(storeFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString storeFile;
};
