// The Qt prompts when nobody is at the screen (the program was asked to end by the system): every message
// is one line on standard error and no dialog is shown. A dialog that did come up would be closed by the
// watcher below, so a failure is reported instead of waiting for ever.
#include "platform/QtPrompts.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Closes any modal dialog that comes up and remembers that one did.
class DialogWatch {
public:
    DialogWatch()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                shown_ = true;
                dialog->close();
            }
        });
        timer_.start();
    }
    bool shown() const { return shown_; }

private:
    QTimer timer_;
    bool shown_ = false;
};

struct QuestionCase {
    MsgButtons buttons;
    MsgAnswer answer;
};

} // namespace

TEST(UnattendedPrompts, MessagesGoToStandardErrorAsOneLineAndQuestionsTakeTheirDefault)
{
    const QuestionCase cases[] = {
        {MsgButtons::Ok, MsgAnswer::Ok},
        {MsgButtons::OkCancel, MsgAnswer::Ok},
        {MsgButtons::YesNo, MsgAnswer::Yes},
        {MsgButtons::YesNoCancel, MsgAnswer::Yes},
        {MsgButtons::YesNoDefaultNo, MsgAnswer::No},
        {MsgButtons::RetryCancel, MsgAnswer::Cancel}, // nobody will fix the cause: no endless retries
    };
    QtPrompts prompts;
    prompts.setUnattended(true);
    for (const QuestionCase &c : cases) {
        DialogWatch watch;
        testing::internal::CaptureStderr();
        const MsgAnswer answer =
            prompts.message(QStringLiteral("12 readings could not be stored.\n\nThey were saved in "
                                           "the file\n/tmp/a.csv"),
                            QStringLiteral("Storage Failed"), c.buttons, MsgIcon::Critical);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Storage Failed: 12 readings could not be stored. They were saved in the file /tmp/a.csv\n");
        EXPECT_EQ(answer, c.answer) << int(c.buttons);
        EXPECT_FALSE(watch.shown()) << int(c.buttons);
    }
}

TEST(UnattendedPrompts, NoticesInputsFilesAndPrintingShowNothing)
{
    QtPrompts prompts;
    prompts.setUnattended(true);
    DialogWatch watch;
    testing::internal::CaptureStderr();
    prompts.notify(QStringLiteral("The readings wait\nin memory."), QStringLiteral("Storage"), MsgIcon::Exclamation);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Storage: The readings wait in memory.\n");
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    EXPECT_EQ(prompts.input(QStringLiteral("Name"), QStringLiteral("Save As"), QStringLiteral("Mud")), std::nullopt);
    EXPECT_TRUE(prompts.saveFileName(QStringLiteral("Save"), QStringLiteral("/tmp/x.xlsx"), QString()).isEmpty());
    EXPECT_TRUE(prompts.openFileName(QStringLiteral("Open"), QStringLiteral("/tmp"), QString()).isEmpty());
    EXPECT_FALSE(watch.shown());
}
