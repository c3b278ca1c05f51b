// What the program decides before its window exists: the command line and
// how quiet the embedded browser engine is.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct StartOptions {
    QStringList sourceFiles;  // the FILEs given: the first becomes the source
    bool newInstance = false;  // --new-instance: never hand the files to a running window
    QString output;            // --version or --help text, or a usage error; then exit
    int exitStatus = 0;        // with output: 0 for --version and --help, 2 for an error
};

// tessivohtml [--new-instance] [--version] [--help] [FILE...]: the file
// manager passes the files chosen.
StartOptions ParseStartOptions(const QStringList& arguments);

// Keeps the browser engine's start-up reports off the console unless
// TESSIVOHTML_DIAGNOSTICS is set, and switches its sandbox off when running
// as root (it refuses to start otherwise) unless the user decided already.
void PrepareBrowserEngine();

// Whether a message is one of the engine's start-up reports that stay quiet.
bool QuietDiagnostic(QtMsgType type, const char* category, const QString& message);

// The text with line breaks turned into blanks.
QString OneLine(const QString& text);
