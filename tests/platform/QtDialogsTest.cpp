// Qt's own dialogs behind the dialogs seam, answered as a user answers them.
// The test programs ask Qt for its widget dialogs (as Qt does by itself where
// no platform theme offers native ones), so they show and can be driven here.
#include "platform/QtDialogs.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Waits for each modal dialog to show and answers it. A dialog still open
// long after its answer is answered again: a file dialog whose own thread
// had not yet read its folder may have let the answer pass, and the test
// would otherwise wait for ever.
class Answerer : public QObject {
public:
    explicit Answerer(std::function<void(QWidget&)> answer) : answer_(std::move(answer)) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible()) return;
            if (modal == answered_ && ++polls_ < kPollsBeforeAnsweringAgain) return;
            answered_ = modal;
            polls_ = 0;
            answer_(*modal);
        });
        poll_.start(10);
    }

private:
    static constexpr int kPollsBeforeAnsweringAgain = 100;

    std::function<void(QWidget&)> answer_;
    QTimer poll_;
    QPointer<QWidget> answered_;
    int polls_ = 0;
};

const platform::FileTypeFilter kWave{"audio/wav", {".wav"}};
const platform::FileTypeFilter kAiff{"audio/aiff", {".aif", ".aiff"}};

struct FileDialogSeen {
    bool shown = false;
    QString nameField;
    QStringList filters;
};

// Answers a file dialog: notes what it shows, then chooses path, or cancels
// when path is empty.
std::function<void(QWidget&)> chooseFile(FileDialogSeen& seen, const QString& path) {
    return [&seen, path](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) {
            modal.close();  // not the dialog expected: the test fails, but ends
            return;
        }
        seen.shown = true;
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) seen.nameField = name->text();
        seen.filters = dialog->nameFilters();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();  // the dialog's own checks, as its Open or Save button
    };
}

}  // namespace

TEST(QtDialogs, OpenAndSaveShowQtsFileDialogAndGiveTheChosenFileOrNothing) {
    TempDir dir;
    const QString existing = dir.Path("voice.wav");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Row {
        const char* what;
        bool save;
        QString chosen;  // empty: cancel
    };
    for (const Row& row : {Row{"open a file", false, existing}, Row{"cancel the open dialog", false, ""},
                           Row{"save a new file", true, dir.Path("voice 150%.wav")},
                           Row{"cancel the save dialog", true, ""}}) {
        SCOPED_TRACE(row.what);
        FileDialogSeen seen;
        Answerer answerer(chooseFile(seen, row.chosen));
        platform::QtDialogs dialogs;
        const platform::FileRefPtr answer =
            row.save ? dialogs.SaveFile("voice 150%.wav", kWave) : dialogs.OpenFile({kAiff, kWave});
        EXPECT_TRUE(seen.shown);
        if (row.chosen.isEmpty()) {
            EXPECT_EQ(answer, nullptr);
        } else {
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(answer->PosixPath(), row.chosen);
        }
        if (row.save) {
            EXPECT_EQ(seen.nameField, "voice 150%.wav");
            EXPECT_EQ(seen.filters, QStringList({"audio/wav (*.wav *.WAV)"}));
        } else {
            EXPECT_EQ(seen.filters,
                      QStringList({"Sound files (*.aif *.AIF *.aiff *.AIFF *.wav *.WAV)",
                                   "audio/aiff (*.aif *.AIF *.aiff *.AIFF)", "audio/wav (*.wav *.WAV)"}));
        }
    }
}

TEST(QtDialogs, MessageBoxShowsItsTextUntilDismissed) {
    QString shown;
    Answerer answerer([&shown](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr) {
            modal.close();
            return;
        }
        shown = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    platform::QtDialogs().MessageBox("The file could not be read.");
    EXPECT_EQ(shown, "The file could not be read.");
}
