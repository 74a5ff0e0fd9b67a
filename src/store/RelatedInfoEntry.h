#pragma once
// What the related-information dialog does with its fields: in new-test mode it names and stores a new
// test (unique name, next TestId, "N/A" for a blank fluid id); otherwise it rewrites the description of
// the open test. Refusals are told through Prompts and keep the dialog open; a blank sample time becomes
// the current date and time, a sample time that is no date is refused before anything is stored.
#include "store/TestLibrary.h"

#include <QLocale>
#include <QString>

class Prompts;
class Clock;

struct RelatedInfoFields {
    QString testName;
    QString mudId;
    QString sampleTime;
    QString companyName;
    QString desc;
};

// Which test the dialog is about: a new one (NewTestMode), or the open test by its name.
struct RelatedInfoSubject {
    bool NewTestMode = true;
    QString openTestName;
};

// What the dialog answers. RelatedOk: confirmed (for a new test: stored). For a new test its name and
// TestId; in every confirmed case the fields as stored ("N/A", the sample time in display form), the last
// related information entered.
struct RelatedInfoAnswer {
    bool RelatedOk = false;
    int NewTestId = 0;
    QString testName;
    RelatedInfoFields fields;
    // Editing: the open test's id, and its name before the dialog renamed it ("" when it kept its name).
    int editedTestId = 0;
    QString renamedFrom;
};

class RelatedInfoEntry {
public:
    RelatedInfoEntry(RelatedInfoSubject subject, Prompts &prompts, Clock &clock, TestLibrary &library,
                     const QLocale &locale = QLocale());

    // The dialog's load. Editing (NewTestMode False): the open test's fields; a name typed over its own
    // renames the test, checked like a new test's name. A missing row gives empty fields. New test: empty
    // fields.
    struct Loaded {
        RelatedInfoFields fields;
    };
    Loaded load();

    // OK. Returns true when the dialog closes; `fields` then hold what was stored ("N/A", the sample time
    // in display form) for the dialog to show, and answer() tells what was done.
    bool accept(RelatedInfoFields &fields);

    // Cancel: nothing confirmed.
    void cancel();

    const RelatedInfoSubject &subject() const { return subject_; }
    const RelatedInfoAnswer &answer() const { return answer_; }

private:
    bool refuse(const QString &text, const QString &title);

    RelatedInfoSubject subject_;
    RelatedInfoAnswer answer_;
    Prompts &prompts_;
    Clock &clock_;
    TestLibrary &library_;
    QLocale locale_;
    int editedTestId_ = 0; // the open test's row found at load; 0 = none
};
