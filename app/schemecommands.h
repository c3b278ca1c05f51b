// The Colors page's Schemes button: the scheme saved under a name, exported
// to a scheme file, a scheme file imported, a saved scheme deleted. The saved
// schemes are files in the program's data folder (schemelibrary.h); nothing
// stored changes for a file that is refused.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "settings/schemelibrary.h"

class ColorsPage;
class Dialogs;
class QWidget;

class SchemeCommands : public QObject {
    Q_OBJECT

public:
    // folder: where the saved schemes are kept; dialogs: the window's, as it
    // has them when a command runs.
    SchemeCommands(ColorsPage& page, QString folder, std::function<Dialogs&()> dialogs, QWidget* window);

    // Reads the saved schemes anew into the page.
    void refresh();

    void saveAs();
    void exportToFile();
    void importFile();
    void remove(const QString& name);

private:
    // Whether the name may be written: a new one, or one the user lets replace.
    bool mayReplace(const QString& name, const TElementTable& table);

    ColorsPage& page_;
    SchemeLibrary library_;
    std::function<Dialogs&()> dialogs_;
    QWidget* window_;
};
