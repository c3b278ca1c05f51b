// A fixture whose settings store (inside the private session) starts empty
// for every test and is emptied after it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include "settings/userstore.h"

class PrivateStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storeFile = OpenUserSettings()->fileName();
        Empty();
    }
    void TearDown() override { Empty(); }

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

private:
    void Empty()
    {
        QFile::remove(storeFile);
        QDir(storeFile).removeRecursively();
    }
};
