/*
 * Checks how FormStorage carries the contents of named controls and the window's placement through
 * the user's settings. A test builds a TestWindow, puts a FormStorage on it and calls restore or
 * save; a second window on the same store plays the program after a restart. Values lie in the
 * MainForms section under keys such as Input.Text, made of the control's object name and a
 * property, so the names set in TestWindow are part of the stored format.
 */
#include <memory>

#include <QCheckBox>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/widgets/formstorage.h"
#include "privatestore.h"

namespace {

// The six stored controls, nested as in a real window.
struct TestWindow {
    // The controls are made by the member initialisers below, before this body runs, and have no
    // parent until addWidget hands them to page. From then on window owns them through page and
    // deletes them with itself.
    TestWindow()
    {
        auto* page = new QWidget(&window);
        auto* layout = new QVBoxLayout(page);
        for (auto* edit : {output, input})
            layout->addWidget(edit);
        layout->addWidget(confirm);
        for (auto* memo : {bodyStart, bodyEnd, pageTitle})
            layout->addWidget(memo);
        output->setObjectName("Output");
        input->setObjectName("Input");
        confirm->setObjectName("ConfirmOvr");
        bodyStart->setObjectName("BodyStart");
        bodyEnd->setObjectName("BodyEnd");
        pageTitle->setObjectName("PageTitle");
        // Defaults that a test can recognise: where a restore leaves a control or the size alone,
        // these values are still there.
        output->setText("out.htm");
        confirm->setChecked(true);
        bodyStart->setPlainText("<HR>");
        window.resize(600, 450);
    }

    QWidget window;
    QLineEdit* output = new QLineEdit;
    QLineEdit* input = new QLineEdit;
    QCheckBox* confirm = new QCheckBox;
    QPlainTextEdit* bodyStart = new QPlainTextEdit;
    QPlainTextEdit* bodyEnd = new QPlainTextEdit;
    QPlainTextEdit* pageTitle = new QPlainTextEdit;
};

using FormStorageTest = PrivateStoreTest;

TEST_F(FormStorageTest, HoldsTheMinimumSize)
{
    TestWindow w;
    FormStorage storage(&w.window);
    EXPECT_EQ(w.window.minimumSize(), QSize(530, 420));
}

TEST_F(FormStorageTest, ValuesAndPlacementSurviveARestart)
{
    {
        TestWindow w;
        FormStorage storage(&w.window);
        w.window.setGeometry(40, 50, 640, 480);
        // The backslash and the comma have a meaning of their own in an INI file, where a bare
        // comma makes a list, so this path comes back whole only if it is escaped or quoted.
        w.output->setText("C:\\out, final.htm");
        w.input->setText("unit1.pas");
        w.confirm->setChecked(false);
        w.bodyStart->setPlainText("<H1>Head</H1>\n\nline 3\n");
        w.bodyEnd->setPlainText("");
        w.pageTitle->setPlainText("Howdy !!!");
        storage.save();
    }
    TestWindow w;
    FormStorage storage(&w.window);
    storage.restore();
    EXPECT_EQ(w.window.size(), QSize(640, 480));
    EXPECT_FALSE(w.window.isMaximized());
    EXPECT_EQ(w.output->text(), "C:\\out, final.htm");
    EXPECT_EQ(w.input->text(), "unit1.pas");
    EXPECT_FALSE(w.confirm->isChecked());
    EXPECT_EQ(w.bodyStart->toPlainText(), "<H1>Head</H1>\n\nline 3\n");
    EXPECT_EQ(w.bodyEnd->toPlainText(), "");
    EXPECT_EQ(w.pageTitle->toPlainText(), "Howdy !!!");

    const auto settings = OpenUserSettings();
    EXPECT_EQ(settings->value("MainForms/Input.Text").toString(), "unit1.pas");
}

TEST_F(FormStorageTest, MaximisedStateIsKept)
{
    {
        TestWindow w;
        FormStorage storage(&w.window);
        w.window.setWindowState(Qt::WindowMaximized);
        storage.save();
    }
    TestWindow w;
    FormStorage storage(&w.window);
    storage.restore();
    EXPECT_TRUE(w.window.isMaximized());
}

TEST_F(FormStorageTest, MissingAndWrongTypedValuesLeaveTheControls)
{
    // Values of the wrong kind stand beside one good one: Input.Text must still arrive, so a bad
    // value skips its own control and does not end the restore.
    writeStore("[MainForms]\n"
               "Geometry=not a geometry\n"
               "Maximized=perhaps\n"
               "ConfirmOvr.Checked=maybe\n"
               "Output.Text=@ByteArray(\\0\\x1)\n"
               "BodyStart.Lines=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QSize\\0\\0\\0\\x1\\0\\0\\0\\x2)\n"
               "Input.Text=a.pas\n");
    TestWindow w;
    FormStorage storage(&w.window);
    storage.restore();
    EXPECT_EQ(w.window.size(), QSize(600, 450));
    EXPECT_FALSE(w.window.isMaximized());
    EXPECT_TRUE(w.confirm->isChecked());
    EXPECT_EQ(w.output->text(), "out.htm");
    EXPECT_EQ(w.bodyStart->toPlainText(), "<HR>");
    EXPECT_EQ(w.input->text(), "a.pas");
}

TEST_F(FormStorageTest, APropertyWithoutItsControlIsRefused)
{
    TestWindow w;
    // The constructor already refuses these, so a wrong name shows at once and not later as a
    // value that was never stored.
    EXPECT_THROW(FormStorage(&w.window, "MainForms", {"Missing.Text"}), std::invalid_argument);
    EXPECT_THROW(FormStorage(&w.window, "MainForms", {"ConfirmOvr.Text"}), std::invalid_argument);
    EXPECT_THROW(FormStorage(&w.window, "MainForms", {"Output.Font"}), std::invalid_argument);
}

TEST_F(FormStorageTest, SectionsStayApart)
{
    writeStore("[Highlight]\nComment=\"0,0,I,1,1,1,0\"\n");
    TestWindow w;
    FormStorage storage(&w.window);
    storage.save();
    EXPECT_EQ(OpenUserSettings()->value("Highlight/Comment").toString(), "0,0,I,1,1,1,0");
}

}  // namespace

namespace {

TEST_F(FormStorageTest, ASaveWritesOnlyWhatChangedAndKeepsTheOthersStoredValues)
{
    TestWindow first;
    FormStorage firstStorage(&first.window);
    firstStorage.restore();
    TestWindow second;
    FormStorage secondStorage(&second.window);
    secondStorage.restore();
    // A restore sets the controls but does not count as an edit.
    EXPECT_FALSE(firstStorage.changed());

    QSignalSpy edits(&firstStorage, &FormStorage::edited);
    first.output->setText("first.htm");
    EXPECT_EQ(edits.count(), 1);
    EXPECT_TRUE(firstStorage.changed());
    firstStorage.save(false);
    EXPECT_FALSE(firstStorage.changed());
    second.input->setText("second.pas");
    secondStorage.save(false);
    // first still has an empty Input, as it restored before second wrote one. Its save must leave
    // that key out, or it would replace second.pas with the empty text.
    firstStorage.save(true);

    const auto settings = OpenUserSettings();
    EXPECT_EQ(settings->value("MainForms/Output.Text").toString(), "first.htm");
    EXPECT_EQ(settings->value("MainForms/Input.Text").toString(), "second.pas");
    EXPECT_TRUE(settings->contains("MainForms/Geometry"));
}

}  // namespace
