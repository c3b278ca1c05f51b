// The Colors page: the scheme editor (element list, colour grid, "Other
// colour...", attributes, the built-in schemes) with its undo history, and the
// live preview below it.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

#include "settings/schemelibrary.h"
#include "converter/tessivohtml.h"

class ColorGrid;
class PreviewPane;
class QAction;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class SchemeModel;
class QTemporaryDir;

class ColorsPage : public QWidget {
    Q_OBJECT

public:
    // scheme: what the page edits and shows; outputOptions: what the preview
    // renders (the Output group's choice); sourcePath: the source it shows
    // when asked to (the Files page's).
    ColorsPage(SchemeModel& scheme, std::function<TOutputOptions()> outputOptions,
               std::function<QString()> sourcePath, const QTemporaryDir* folder, QWidget* parent = nullptr);

    // The scheme as a conversion takes it: the page background loses the
    // attributes set on it, as every conversion's table does.
    TElementTable schemeForConversion();

    // The user's saved schemes, offered in the combo box after the built-in ones.
    void setSavedSchemes(std::vector<SchemeLibrary::Scheme> schemes);
    const std::vector<SchemeLibrary::Scheme>& savedSchemes() const { return saved_; }
    // The name of the scheme shown (a built-in or a saved one's); empty for
    // a scheme of the user's own.
    QString shownSchemeName() const;
    // A whole scheme (an imported one), as one step the user can undo.
    void applyScheme(const TElementTable& table);

    TElementKind selectedElement() const;
    void selectElement(TElementKind kind);

    // The editor's commands, for the Edit menu; they follow the history.
    QAction* undoAction() const { return undoAction_; }
    QAction* redoAction() const { return redoAction_; }

    PreviewPane& preview() const { return *preview_; }

signals:
    // Something the user should hear of (a rendering that failed).
    void failed(const QString& message);
    // The commands of the Schemes button.
    void saveSchemeRequested();
    void exportSchemeRequested();
    void importSchemeRequested();
    void deleteSchemeRequested(const QString& name);

private:
    void createControls();
    void arrangeControls();
    // The controls show the selected element and the history's state; no
    // handler runs meanwhile.
    void showScheme();
    void edited(bool changed);
    void pickColor();
    void pickOtherColor();
    void pickSpeedSetting(int index);
    void pickScheme(int index);
    // The saved scheme whose table is shown, or -1.
    int shownSavedScheme() const;
    // The combo box's entry for the scheme shown: a built-in one's index, a
    // saved one's (after the separator), or -1.
    int shownEntry() const;
    // A whole scheme applied: shown, and rendered at once.
    void schemeShown();
    void setStyle(TElementStyle style, bool on);
    void setUseDefault(bool on);
    void undo();
    void redo();

    SchemeModel& scheme_;
    QComboBox* speedSettingBox_ = nullptr;
    QPushButton* schemesButton_ = nullptr;
    QAction* saveSchemeAction_ = nullptr;
    QAction* exportSchemeAction_ = nullptr;
    QAction* importSchemeAction_ = nullptr;
    QAction* deleteSchemeAction_ = nullptr;
    std::vector<SchemeLibrary::Scheme> saved_;
    QListWidget* elementList_ = nullptr;
    ColorGrid* colorGrid_ = nullptr;
    QPushButton* otherColorButton_ = nullptr;
    QCheckBox* boldBox_ = nullptr;
    QCheckBox* italicBox_ = nullptr;
    QCheckBox* underlineBox_ = nullptr;
    QCheckBox* strikeBox_ = nullptr;
    QCheckBox* defaultColorBox_ = nullptr;
    QWidget* editorPanel_ = nullptr;
    PreviewPane* preview_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    std::function<TOutputOptions()> outputOptions_;
};
