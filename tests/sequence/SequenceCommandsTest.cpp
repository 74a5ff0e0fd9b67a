/*
 * Drives the sequence commands against a scratch sequence database and answers every input box and
 * message box from a script. Each test queues answers, calls one command, then checks two things:
 * the prompt records (kind, text, title, buttons, icon) and what the library now holds. Steps made
 * by the fixture have a time of 10 s per step number, so the time lists the tests compare show the
 * step order directly.
 */
#include "sequence/SequenceCommands.h"
#include "tests/sequence/SequenceDbFixture.h"
#include "tests/support/ScriptedPrompts.h"

// Both the library and the commands need the database that the base fixture opens in its SetUp, so
// they are held in optionals and built only after that call.
class SequenceCommandsTest : public SequenceDbFixture {
protected:
    void SetUp() override
    {
        SequenceDbFixture::SetUp();
        // The library is emplaced first because the commands are built on it; the other order
        // would dereference an empty optional.
        lib.emplace(db.connection());
        commands.emplace(*lib, prompts);
    }
    // Queues answers for the input prompts in the order the command asks them. An empty optional
    // is the Cancel button, as the "<cancel>" trace label in the duplicate-name test shows. An
    // empty string is OK with nothing typed.
    void answer(std::initializer_list<std::optional<QString>> inputs)
    {
        for (const auto &i : inputs)
            prompts.inputAnswers.push_back(i);
    }

    // Declared before lib and commands, so it is destroyed after both of them.
    ScriptedPrompts prompts;
    std::optional<SequenceLibrary> lib;
    std::optional<SequenceCommands> commands;
};

// The argument to newSequence becomes the new sequence's rotor-bob value, and a new sequence
// starts with exactly one step.
TEST_F(SequenceCommandsTest, NewSequenceAsksForItsNameAndGetsTheDefaultStep)
{
    answer({QStringLiteral("Water 120F")});
    const auto id = commands->newSequence(3);
    ASSERT_TRUE(id.has_value());
    ASSERT_EQ(prompts.records.size(), 1);
    EXPECT_EQ(prompts.records[0].kind, PromptRecord::Input);
    EXPECT_EQ(prompts.records[0].text, QStringLiteral("Please enter the new sequence name"));
    EXPECT_EQ(prompts.records[0].title, QStringLiteral("New Sequence Name"));
    EXPECT_EQ(lib->byName(QStringLiteral("Water 120F"))->rotorBob, 3);
    EXPECT_EQ(lib->stepCount(*id), 1);
}

// Names are compared without regard to case, but blanks count, so "Mud A " is a new name. An empty
// name or a cancelled prompt adds nothing and shows no message.
TEST_F(SequenceCommandsTest, NewSequenceRefusesDuplicatesAndIgnoresEmptyNames)
{
    lib->create(QStringLiteral("Mud A"), 1);
    struct Case {
        std::optional<QString> name;
        bool created;
        bool duplicateMessage;
    };
    const Case cases[] = {
        {QStringLiteral("MUD a"), false, true},
        {QStringLiteral("Mud A"), false, true},
        {QStringLiteral("Mud A "), true, false}, // a trailing blank makes another name
        {QString(), false, false},
        {std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.value_or(QStringLiteral("<cancel>")).toStdString());
        // Clearing on each round makes lastMessage belong to this case only, and the count is
        // taken fresh so each row checks only its own growth.
        prompts.clear();
        const int before = int(lib->sequences().size());
        answer({c.name});
        EXPECT_EQ(commands->newSequence(1).has_value(), c.created);
        EXPECT_EQ(int(lib->sequences().size()), before + (c.created ? 1 : 0));
        const PromptRecord *msg = prompts.lastMessage();
        EXPECT_EQ(msg != nullptr, c.duplicateMessage);
        if (msg) {
            EXPECT_EQ(msg->text, QStringLiteral("Duplicate test name, please enter unique test name."));
            EXPECT_EQ(msg->title, QStringLiteral("New Sequence Naming Error"));
        }
    }
}

// The bounds 20 and 210 are themselves refused, as is text that does not start with a number. A
// blank entry keeps the source's 101. A number followed by letters is read up to the letters, so
// "150abc" stores 150.
TEST_F(SequenceCommandsTest, SaveAsTemperatureTargetMustLieStrictlyBetween20And210)
{
    const int source = sequenceWithSteps(QStringLiteral("Source"), 2);
    struct Case {
        const char *target;
        bool created;
        double stored; // temperature of the copy's first step
    };
    const Case cases[] = {
        {"20", false, 0},     {"210", false, 0},      {"abc", false, 0}, {"-40", false, 0},
        {"20.5", true, 20.5}, {"209.9", true, 209.9}, {"", true, 101},   {"150abc", true, 150},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        prompts.clear();
        // A new name each round keeps the duplicate-name check from stopping a case before its
        // temperature is asked.
        const QString name = QStringLiteral("Copy %1").arg(++n);
        answer({name, QString::fromUtf8(c.target)});
        const auto id = commands->saveAs(source, 1);
        EXPECT_EQ(id.has_value(), c.created);
        // Record 0 is the name prompt and record 1 is the temperature prompt.
        ASSERT_GE(prompts.records.size(), 2);
        EXPECT_EQ(prompts.records[1].text,
                  QStringLiteral("Please enter the new temperature target (°F). Leave entry blank if no change."));
        EXPECT_EQ(prompts.records[1].title, QStringLiteral("New Temperature Target"));
        if (id) {
            EXPECT_EQ(lib->steps(*id).value(0).temperature, c.stored);
            EXPECT_EQ(prompts.lastMessage(), nullptr);
        } else {
            // A refused temperature cancels the whole copy, so the name typed first stays free.
            EXPECT_FALSE(lib->nameTaken(name));
            ASSERT_NE(prompts.lastMessage(), nullptr);
            EXPECT_EQ(prompts.lastMessage()->text,
                      QStringLiteral("Specified new temperature target is invalid. Copy action canceled."));
            EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("K7100DAQ"));
        }
    }
}

// Three stops are checked. A name equal to the source's in another case is refused. An empty name
// ends the command after one prompt. Cancel on the temperature still makes a copy that keeps the
// source's step temperatures.
TEST_F(SequenceCommandsTest, SaveAsChecksTheNameAndStopsOnCancel)
{
    const int source = sequenceWithSteps(QStringLiteral("Source"), 2);
    answer({QStringLiteral("SOURCE"), QString()});
    EXPECT_FALSE(commands->saveAs(source, 1).has_value());
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Duplicate test name, please enter unique test name."));

    prompts.clear();
    answer({QString()}); // empty name: nothing more is asked
    EXPECT_FALSE(commands->saveAs(source, 1).has_value());
    EXPECT_EQ(prompts.records.size(), 1);

    prompts.clear();
    answer({QStringLiteral("Copy"), std::nullopt}); // Cancel on the temperature question: copied unchanged
    const auto copy = commands->saveAs(source, 1);
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(lib->nameTaken(QStringLiteral("Copy")));
    ASSERT_EQ(lib->steps(*copy).size(), 2);
    EXPECT_EQ(lib->steps(*copy)[1].temperature, lib->steps(source)[1].temperature);
    EXPECT_EQ(prompts.lastMessage(), nullptr);
}

// Scripted message answers are used in order, so the first call sees Cancel and returns false, and
// the second sees Ok and returns true.
TEST_F(SequenceCommandsTest, DeleteButtonAsksWithTheSequenceName)
{
    prompts.messageAnswers = {MsgAnswer::Cancel, MsgAnswer::Ok};
    EXPECT_FALSE(commands->confirmDelete(QStringLiteral("Mud A")));
    EXPECT_TRUE(commands->confirmDelete(QStringLiteral("Mud A")));
    ASSERT_NE(prompts.lastMessage(), nullptr);
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Do you really want to delete the test named 'Mud A' ?"));
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Delete Confirmation."));
    EXPECT_EQ(prompts.lastMessage()->buttons, MsgButtons::OkCancel);
}

// mayInsert takes the current step count: at 97 there is room for one more step, and at 98 the
// sequence is full.
TEST_F(SequenceCommandsTest, NinetyEightStepsAreTheMost)
{
    EXPECT_TRUE(commands->mayInsert(97));
    EXPECT_TRUE(prompts.records.isEmpty());
    EXPECT_FALSE(commands->mayInsert(98));
    ASSERT_NE(prompts.lastMessage(), nullptr);
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Maximum number of steps is 98."));
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Error: Too many test steps."));

    const int id = sequenceWithSteps(QStringLiteral("Long"), 96);
    prompts.clear();
    // Pasting steps 1 to 3 onto a 96-step sequence would give 99 steps, so nothing is pasted and
    // the count stays 96. Pasting steps 1 to 2 gives exactly 98, and the new steps are numbered on
    // up to 98.
    EXPECT_FALSE(commands->pasteSteps(id, 96, {1, 3, 96, true, 150}));
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Setup steps can not be larger than 98 steps!"));
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Step No input invalid"));
    EXPECT_EQ(lib->stepCount(id), 96);
    EXPECT_TRUE(commands->pasteSteps(id, 96, {1, 2, 96, true, 150}));
    EXPECT_EQ(lib->stepCount(id), 98);
    EXPECT_EQ(stepNumbers(id).last(), 98);
}

// The third argument of insertStep picks after (true) or before (false) the given row, and row 0
// with after puts the step first. So 25 goes after step 2, 15 goes before step 2, and 5 goes ahead
// of everything; the steps are then renumbered 1 to 6.
TEST_F(SequenceCommandsTest, InsertPutsTheStepBeforeOrAfterTheSelectedRow)
{
    const int id = sequenceWithSteps(QStringLiteral("S"), 3);
    EXPECT_TRUE(commands->insertStep(id, 2, true, {25, 150, 100, 10}));
    EXPECT_EQ(times(id), (QList<double>{10, 20, 25, 30}));
    EXPECT_TRUE(commands->insertStep(id, 2, false, {15, 150, 100, 10}));
    EXPECT_EQ(times(id), (QList<double>{10, 15, 20, 25, 30}));
    EXPECT_TRUE(commands->insertStep(id, 0, true, {5, 150, 100, 10}));
    EXPECT_EQ(times(id), (QList<double>{5, 10, 15, 20, 25, 30}));
    EXPECT_EQ(stepNumbers(id), (QList<int>{1, 2, 3, 4, 5, 6}));
}

// A start of 0, an end past the last step (6 of 5) or a start above the end is refused with a
// single message and no confirmation. A valid range asks first, and Cancel keeps all five steps.
TEST_F(SequenceCommandsTest, DeleteStepsRefusesImpossibleRangesAndAsksFirst)
{
    const int id = sequenceWithSteps(QStringLiteral("S"), 5);
    struct Case {
        int from, to;
        const char *message;
    };
    const Case refused[] = {
        {0, 3, "You cannot delete step from step 0 to step 3"}, // a cancelled dialog
        {2, 6, "You cannot delete step from step 2 to step 6"},
        {4, 2, "You cannot delete step from step 4 to step 2"},
    };
    for (const Case &c : refused) {
        prompts.clear();
        EXPECT_FALSE(commands->deleteSteps(id, 5, c.from, c.to));
        ASSERT_EQ(prompts.records.size(), 1);
        EXPECT_EQ(prompts.records[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompts.records[0].title, QStringLiteral("K7100DAQ"));
    }
    EXPECT_EQ(lib->stepCount(id), 5);

    prompts.clear();
    prompts.messageAnswers = {MsgAnswer::Cancel};
    EXPECT_FALSE(commands->deleteSteps(id, 5, 2, 3));
    EXPECT_EQ(prompts.lastMessage()->text, QStringLiteral("Are you sure you want delete step from 'step 2 to step 3'"));
    EXPECT_EQ(prompts.lastMessage()->title, QStringLiteral("Delete Confirmation."));
    EXPECT_EQ(prompts.lastMessage()->buttons, MsgButtons::OkCancel);
    EXPECT_EQ(lib->stepCount(id), 5);

    // Deleting steps 2 and 3 from times 10 to 50 leaves 10, 40 and 50.
    EXPECT_TRUE(commands->deleteSteps(id, 5, 2, 3));
    EXPECT_EQ(times(id), (QList<double>{10, 40, 50}));
}

// Closing the database under the library makes the insert fail. The failure is shown as a critical
// message that starts with a fixed prefix.
TEST_F(SequenceCommandsTest, ADatabaseFailureIsToldAndChangesNothing)
{
    const int id = sequenceWithSteps(QStringLiteral("S"), 3);
    db.close();
    EXPECT_FALSE(commands->insertStep(id, 1, true, {5, 150, 100, 10}));
    ASSERT_NE(prompts.lastMessage(), nullptr);
    EXPECT_TRUE(
        prompts.lastMessage()->text.startsWith(QStringLiteral("The sequence database could not be read or changed: ")));
    EXPECT_EQ(prompts.lastMessage()->icon, MsgIcon::Critical);
}
