#pragma once
// What the naming dialog of a real-time run does with its fields: checks the name (required, unique
// without regard to letter case), the sample time and, for a custom rotor-bob, the two factors; stores
// the test's RelatedInfo row at once with the next TestId; and answers the run with its id and factors
// (RealTimeNamingAnswer). Refusals are told through Prompts and keep the dialog open.
#include <QLocale>
#include <QString>
#include <cstdint>

class Prompts;
class Clock;
class TestLibrary;

struct RealTimeNamingFields {
    QString testName;
    QString mudId;
    QString sampleTime;
    QString companyName;
    QString desc;
    QString stressFactor;
    QString rateFactor;
};

// The dialog's answer. The real-time screen keeps it for as long as the test it names is the run's.
struct RealTimeNamingAnswer {
    bool RelatedOk = false; // confirmed: the test below is stored
    int32_t NewTestId = 0;
    QString testName;
    // The fluid id, sample time and company as stored.
    QString CurrentMudId;
    QString CurrentSampleTime;
    QString CurrentCompany;
    // The custom rotor-bob choice; the factors are set only when CustomRB.
    bool CustomRB = false;
    double CustomStressFactor = 0.0;
    double CustomRateFactor = 0.0;
};

class RealTimeNaming {
public:
    static QString inputErrorText() { return QStringLiteral("Input error! Please check your input."); }

    RealTimeNaming(Prompts &prompts, Clock &clock, TestLibrary &library, const QLocale &locale = QLocale());

    // The dialog's load: the factor choice starts at "No" (CustomRB False); returns the sample time shown
    // at first (now).
    QString load();

    // The "Custom RB factor?" choice: No (false) or Yes (true).
    void chooseCustom(bool custom);
    bool isCustom() const;

    // OK. Sets RelatedOk first, whatever follows. True when the test is stored and the dialog closes;
    // `fields` then hold what was stored ("N/A", the sample time as shown).
    bool accept(RealTimeNamingFields &fields);

    // Cancel, Esc or the window's close box: RelatedOk False.
    void cancel();

    // What the dialog answers: RelatedOk and the stored test after a successful accept.
    const RealTimeNamingAnswer &answer() const { return answer_; }
    QString testName() const { return answer_.testName; }
    int testId() const { return answer_.NewTestId; }

    // A factor text is read by its leading number (Val); it is usable when that is greater than zero.
    static bool parseFactor(const QString &text, double *value);

private:
    bool refuse(const QString &text, const QString &title);

    Prompts &prompts_;
    Clock &clock_;
    TestLibrary &library_;
    QLocale locale_;
    RealTimeNamingAnswer answer_;
};
