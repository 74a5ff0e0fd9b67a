/*
 * Carries the related-information dialog's logic over Prompts, Clock and TestLibrary. load
 * remembers the open test's row id and fills the fields; accept checks the typed fields, then
 * adds, renames or updates a test and records the answer; cancel clears the answer. accept relies
 * on the editedTestId_ found by the latest load, so when editing, load must run before accept.
 */
#include "store/RelatedInfoEntry.h"

#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "store/SampleTime.h"

RelatedInfoEntry::RelatedInfoEntry(RelatedInfoSubject subject, Prompts &prompts, Clock &clock, TestLibrary &library,
                                   const QLocale &locale)
    : subject_(std::move(subject)), prompts_(prompts), clock_(clock), library_(library), locale_(locale)
{}

RelatedInfoEntry::Loaded RelatedInfoEntry::load()
{
    Loaded loaded;
    // Reset first, so that a load that finds no row leaves later accepts storing nothing.
    editedTestId_ = 0;
    if (subject_.NewTestMode)
        return loaded;
    // The open test is looked up by name; when no row is found the fields stay empty and
    // editedTestId_ stays 0.
    const std::optional<RelatedInfoRecord> open = library_.find(subject_.openTestName);
    if (!open)
        return loaded;
    editedTestId_ = open->testId;
    loaded.fields = {open->testName, open->mudId, open->sampleTimeText, open->companyName, open->desc};
    return loaded;
}

bool RelatedInfoEntry::refuse(const QString &text, const QString &title)
{
    prompts_.message(text, title, MsgButtons::Ok);
    return false;
}

bool RelatedInfoEntry::accept(RelatedInfoFields &fields)
{
    // OK was pressed: confirmed, whatever is refused next (the dialog then stays open; Cancel takes it back).
    answer_.RelatedOk = true;
    // Only the name is trimmed for the checks and for storage; the other fields are stored as
    // typed.
    const QString name = fields.testName.trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("Must input a test name."), QStringLiteral("Blank Input Error."));

    if (subject_.NewTestMode && library_.isNameTaken(name))
        return refuse(QStringLiteral("Duplicated test name. Please enter a new test name."),
                      QStringLiteral("Test Name Error."));

    QDateTime sampleTime;
    if (fields.sampleTime.trimmed().isEmpty()) {
        const QDateTime now = clock_.currentDateTime();
        // Milliseconds are dropped: a blank field at 14:30:05.678 gives 14:30:05.
        sampleTime = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    } else if (const auto typed = SampleTime::parse(fields.sampleTime, locale_, clock_.currentDateTime().date())) {
        sampleTime = *typed;
    } else {
        return refuse(QStringLiteral("The sample time \"%1\" is not a date. Please enter it as yyyy-mm-dd hh:mm, "
                                     "in your usual date format, or leave it blank for the current date and time.")
                          .arg(fields.sampleTime.trimmed()),
                      QStringLiteral("Sample Time Error."));
    }

    RelatedInfoRecord record;
    record.testName = name;
    record.mudId = fields.mudId;
    record.sampleTime = sampleTime;
    record.companyName = fields.companyName;
    record.desc = fields.desc;

    RelatedInfoAnswer answer;
    if (subject_.NewTestMode) {
        // A blank or all-space fluid id is stored as "N/A", which the fields then show.
        if (record.mudId.trimmed().isEmpty())
            record.mudId = QStringLiteral("N/A");
        const std::optional<int> id = library_.addTest(record);
        if (!id)
            return refuse(QStringLiteral("The test could not be stored: ") + library_.lastError(),
                          QStringLiteral("Database Error"));
        answer.testName = name;
        answer.NewTestId = *id;
    } else if (editedTestId_ != 0) {
        // A new name renames the test first (its own rules and audit row); the other fields follow.
        const std::optional<RelatedInfoRecord> stored = library_.findById(editedTestId_);
        if (stored && stored->testName != name) {
            switch (library_.renameTest(editedTestId_, name)) {
            case TestLibrary::RenameOutcome::Renamed: answer.renamedFrom = stored->testName; break;
            case TestLibrary::RenameOutcome::NameTaken:
                return refuse(QStringLiteral("Duplicated test name. Please enter a new test name."),
                              QStringLiteral("Test Name Error."));
            case TestLibrary::RenameOutcome::BlankName:
            // A blank name or a vanished row does not refuse; the remaining fields are still
            // written.
            case TestLibrary::RenameOutcome::NotFound: break;
            case TestLibrary::RenameOutcome::Failed:
                return refuse(QStringLiteral("The test could not be renamed: ") + library_.lastError(),
                              QStringLiteral("Database Error"));
            }
        }
        answer.editedTestId = editedTestId_;
        // A false result with an empty lastError is not refused, so the dialog still closes.
        if (!library_.updateTest(editedTestId_, record) && !library_.lastError().isEmpty())
            return refuse(QStringLiteral("The related information could not be stored: ") + library_.lastError(),
                          QStringLiteral("Database Error"));
    }
    // else: the open test's row is missing; nothing is stored and the dialog closes as usual.

    fields.testName = record.testName;
    fields.mudId = record.mudId;
    fields.sampleTime = SampleTime::toDisplay(sampleTime);
    // A new test already set its name in the new-test branch above.
    if (!subject_.NewTestMode)
        answer.testName = record.testName;
    answer.RelatedOk = true;
    answer.fields = fields;
    // The whole answer is replaced, so values from an earlier refused attempt do not remain.
    answer_ = answer;
    return true;
}

void RelatedInfoEntry::cancel()
{
    // Resets every answer field, including the RelatedOk that accept sets before its checks.
    answer_ = RelatedInfoAnswer();
}
