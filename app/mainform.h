// The main window: toolbar, the three pages and the status bar, the one
// converter every conversion works on, and the commands of the toolbar.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QMainWindow>
#include <QString>

#include "dialogs.h"
#include "fileio.h"
#include "tessivohtml.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTemporaryDir;
class QToolBar;
class QToolButton;
class QWebEngineView;
class FormStorage;
class PreviewScheduler;
class TColorGrid;
struct TOutputChoice;

// Where a run's text comes from or goes to.
enum TTextPlace : std::uint8_t {
    tpNone = 0,  // only as the remembered target before any run has ended
    tpClipboard = 1,
    tpFile = 2,
};

inline constexpr char HomepageAddress[] = "https://www.mirtavel.example/tessivohtml/";
inline constexpr char MakerEmail[] = "tessivohtml@mirtavel.example";

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TTessivoHTML& Converter() { return *FConverter; }
    // Written by View result (and the preview), deleted when the window goes.
    const QString& TempFileName() const { return FTempFileName; }
    // Panel 1 holds the mode text of the last command, panel 2 the status text.
    QString StatusPanelText(int index) const;
    // The file given on the command line: it becomes the source, with FILE.html
    // beside it as the output, once the stored values have been restored.
    void SetStartFile(const QString& path) { FStartFile = path; }
    // Makes path the source file; with withOutput, path.html the output.
    void UseSourceFile(const QString& path, bool withOutput);
    // Replaces the message boxes and the desktop opener (tests answer through it).
    void SetDialogs(std::unique_ptr<Dialogs> dialogs);

    // Toolbar and browse commands.
    void FileToFileClick();
    void ClipToFileClick();
    void CliptoClipClick();
    void StopBtnClick();
    void ViewBtnClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void MyHomeClick();
    void WhatBtnClick();

    // The colour-scheme editor: every control reads from and writes straight
    // into FConverter's element table; edits mark the preview stale.
    void ElementListClick();
    void ColorGridChange();
    void BoldClick();
    void ItalicClick();
    void UnderlineClick();
    void StrikeClick();
    void ForegroundClick();
    // Applies the speed setting the user picked, shows the selected element
    // and renders the preview at once.
    void ColorSpeedSettingChange(int index);
    // Renders the sample with the current scheme into TempFileName and shows it.
    void PreviewBtnClick();

    // FConverter's progress handler for every run: moves the bar and lets Qt
    // handle pending events, the only point where the user's other actions
    // (Stop above all) run during a conversion.
    void ConverterProgress(TTessivoHTML& sender, int percent);

    // The three conversion commands on or off. Whoever starts a conversion on
    // FConverter turns them off for its duration, since the converter serves one
    // run at a time, and calls FinishConversion when it has returned.
    void EnableCommands(bool enabled);
    // Closes the window if a close was asked for while the run went on.
    void FinishConversion();
    // A conversion runs, or a command is under way (its question may be open,
    // with events handled): no preview may start.
    bool ConversionBusy() const { return FConverter->Running() || FCommandActive; }

    // The Output group: the choice its controls show, which every command, View
    // result and the preview take when they start; and showing a choice.
    TOutputChoice ChosenOutput() const;
    void ShowOutputChoice(const TOutputChoice& choice);

    // Controls: each object name equals the member's name.
    QToolBar* ToolBar1 = nullptr;
    QAction* FileToFile = nullptr;
    QAction* ClipToFile = nullptr;
    QAction* CliptoClip = nullptr;
    QAction* StopBtn = nullptr;
    QAction* ViewBtn = nullptr;
    QAction* MyHomeBtn = nullptr;
    QAction* WhatBtn = nullptr;
    QAction* QuitAction = nullptr;  // Ctrl+Q, no button

    QTabWidget* Pages = nullptr;
    QWidget* TabSheet1 = nullptr;  // "Files"
    QLabel* Label4 = nullptr;
    QLineEdit* Input = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Output = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QCheckBox* ConfirmOvr = nullptr;
    QGroupBox* OutputGroup = nullptr;
    QLabel* FormatLabel = nullptr;
    QComboBox* OutputFormat = nullptr;
    QCheckBox* Fragment = nullptr;
    QCheckBox* LineNumbers = nullptr;

    QWidget* TabSheet2 = nullptr;  // "HTML Properties"
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* PageTitle = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* BodyStart = nullptr;
    QFrame* Panel4 = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* BodyEnd = nullptr;

    QWidget* TabSheet3 = nullptr;  // "Colors"
    QFrame* Panel2 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* ColorSpeedSetting = nullptr;
    QLabel* Label6 = nullptr;
    QListWidget* ElementList = nullptr;
    QLabel* Label7 = nullptr;
    TColorGrid* ColorGrid = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* Bold = nullptr;
    QCheckBox* Italic = nullptr;
    QCheckBox* Underline = nullptr;
    QCheckBox* Strike = nullptr;
    QCheckBox* Foreground = nullptr;
    QPushButton* PreviewBtn = nullptr;
    QWebEngineView* SyntaxTest = nullptr;

    QStatusBar* StatusBar = nullptr;
    QFileDialog* OpenPasDlg = nullptr;
    QFileDialog* OpenHTMLDlg = nullptr;
    // Window placement and the stored control values, section "MainForms".
    FormStorage* Storage = nullptr;
    // The preview's timer and its stale/current state.
    PreviewScheduler* RefreshPreview = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateLayout();
    void CreateToolBar();
    void CreateFilesPage();
    void CreatePropertiesPage();
    void CreateColorsPage();
    void CreateSchemeControls();
    void ArrangeSchemePanel();
    void CreatePreviewView();
    void ChainTabOrder(std::initializer_list<QWidget*> widgets);
    void CreateStatusBar();
    void CreateFileDialogs();

    void FormCreate();
    void FormShow();
    void PullBackOntoScreen();
    void PullBackWhenFramed(int triesLeft);
    void FormDestroy();

    // The paths a run uses, taken once at its start; the output absolute.
    struct RunPaths {
        QString source;
        QString output;
    };
    void RunCommand(TTextPlace source, TTextPlace target, const QString& modeText);
    void RunConversion(TTextPlace source, TTextPlace target);
    RunPaths TakeRunPaths(TTextPlace source, TTextPlace target) const;
    bool MayWrite(const QString& output);
    void LoadSource(TTextPlace source, const QString& path);
    void DeliverResult(TTextPlace target, const QString& output, const TElementTable& table);
    void SetStatusText(const QString& s);
    void Browse(QFileDialog* dialog, QLineEdit* box);
    TElementKind SelectedElement() const;
    void SetSelectedStyle(TElementStyle style, bool on);
    void ConnectColorsPage();
    QGroupBox* CreateOutputGroup();
    void OutputChoiceChange();
    // Section "Output" of the user's store; the save throws as FlushSettings.
    void LoadOutputGroup();
    void SaveOutputGroup();
    // What View result shows of a kept result: the page, or a fragment inside one.
    QByteArray ViewedResult() const;

    // Created before anything else of the window and freed after every control,
    // so no handler that a control sets off on its way out finds it gone.
    std::unique_ptr<TTessivoHTML> FConverter;
    TTextPlace FLastTarget = tpNone;
    QString FLastOutput;
    // The page of the last completed run, which View result shows.
    QByteArray FLastResult;
    bool FLastFragment = false;
    QProgressBar* FProgressBar = nullptr;
    QLabel* FModePanel = nullptr;
    QLabel* FStatusPanel = nullptr;
    // This instance's own folder for TempFileName; removed with the window.
    std::unique_ptr<QTemporaryDir> FPrivateFolder;
    std::vector<std::unique_ptr<fileio::RemovedOnSignal>> FSignalCleanup;
    QString FTempFileName;
    std::unique_ptr<Dialogs> FDialogs;
    QString FStartFile;
    bool FFirstShown = false;
    bool FHighlightSaved = false;
    bool FCloseRequested = false;
    bool FCommandActive = false;
};

// The program's one window.
extern TForm1* Form1;
