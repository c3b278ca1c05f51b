// The Files page: the source and output paths with their browse buttons, the
// overwrite question's box and the Output group.
#pragma once

#include <QString>
#include <QWidget>

class OutputGroup;
class QCheckBox;
class QFileDialog;
class QLineEdit;
class QToolButton;

class FilesPage : public QWidget {
    Q_OBJECT

public:
    explicit FilesPage(QWidget* parent = nullptr);

    QString sourcePath() const;
    QString outputPath() const;
    void setSourcePath(const QString& path);
    void setOutputPath(const QString& path);
    // Makes path the source, as an absolute path, with path.html as the output:
    // what a file from the command line, a drop or Recent sources does.
    void useSource(const QString& path);
    bool confirmOverwrite() const;
    void setConfirmOverwrite(bool confirm);
    OutputGroup& output() const { return *output_; }
    void focusSource();

    // The browse dialogs; true when the user chose a file.
    bool browseSource();
    bool browseOutput();

signals:
    // The source file's name was changed (typed, browsed, dropped...).
    void sourceChanged();

private:
    bool browse(QFileDialog* dialog, QLineEdit* box);

    QLineEdit* sourceEdit_;
    QToolButton* sourceBrowseButton_;
    QLineEdit* outputEdit_;
    QToolButton* outputBrowseButton_;
    QCheckBox* confirmOverwriteBox_;
    OutputGroup* output_;
    QFileDialog* sourceDialog_ = nullptr;
    QFileDialog* outputDialog_ = nullptr;
};
