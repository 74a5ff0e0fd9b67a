/*
 * Checks SampleTime's conversions between typed, stored and shown sample times. parse takes ISO
 * text or the locale's short date forms, optionally with a time. Given a day, it also takes a bare
 * time of day on that day. It refuses anything else. toGeneralDate's output must parse back to the
 * same moment, and the stored form (T separator) and shown form (space) convert both ways.
 */
#include "store/SampleTime.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char *typed;
    QLocale locale;
    QDateTime want; // invalid: refused
};

// The time defaults to midnight, so a date alone compares equal to a parse with no time.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

TEST(SampleTime, ParsesIsoAndTheLocaleFormsAndRefusesTheRest)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // In the US, 5/6/2024 is month first and German 6.5.2024 is day first, giving the same May 6.
    // A two-digit 24 means 2024. February 30, month 13 and a lone number are refused.
    const ParseCase cases[] = {
        {"2024-05-06 07:08:09", us, at(2024, 5, 6, 7, 8, 9)},
        {"2024-05-06T07:08:09", de, at(2024, 5, 6, 7, 8, 9)},
        {" 2024-05-06  07:08 ", us, at(2024, 5, 6, 7, 8)},
        {"2024-5-6", us, at(2024, 5, 6)},
        {"5/6/2024", us, at(2024, 5, 6)},
        {"5/6/24", us, at(2024, 5, 6)},
        {"5/6/2024 7:08 PM", us, at(2024, 5, 6, 19, 8)},
        {"5/6/2024 19:08", us, at(2024, 5, 6, 19, 8)},
        {"6.5.2024", de, at(2024, 5, 6)},
        {"06.05.24 07:08", de, at(2024, 5, 6, 7, 8)},
        {"abc", us, QDateTime()},
        {"2024-02-30", us, QDateTime()},
        {"13/45/2024", us, QDateTime()},
        {"", us, QDateTime()},
        {"12", us, QDateTime()},
    };
    for (const ParseCase &c : cases) {
        const auto got = SampleTime::parse(QString::fromUtf8(c.typed), c.locale);
        if (!c.want.isValid()) {
            // A wrongly accepted case prints what it parsed to.
            EXPECT_FALSE(got.has_value()) << c.typed << " -> " << got.value_or(QDateTime()).toString().toStdString();
        } else {
            ASSERT_TRUE(got.has_value()) << c.typed;
            EXPECT_EQ(*got, c.want) << c.typed << " -> " << got->toString().toStdString();
        }
    }
}

TEST(SampleTime, ATimeOfDayAloneIsThatTimeOnTheGivenDay)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QDate day(2026, 12, 13);
    // A time of day needs hours and minutes: "14" alone and "25:00" are refused even with a day
    // given.
    const ParseCase cases[] = {
        {"14:30", us, at(2026, 12, 13, 14, 30)},
        {"2:30 PM", us, at(2026, 12, 13, 14, 30)},
        {"2:30PM", us, at(2026, 12, 13, 14, 30)},
        {"7:05 am", us, at(2026, 12, 13, 7, 5)},
        {"14:30:15", de, at(2026, 12, 13, 14, 30, 15)},
        {" 9:00 ", de, at(2026, 12, 13, 9, 0)},
        {"25:00", us, QDateTime()},
        {"14", us, QDateTime()},
        {"14:3x", us, QDateTime()},
    };
    for (const ParseCase &c : cases) {
        const auto got = SampleTime::parse(QString::fromUtf8(c.typed), c.locale, day);
        if (!c.want.isValid()) {
            EXPECT_FALSE(got.has_value()) << c.typed << " -> " << got.value_or(QDateTime()).toString().toStdString();
        } else {
            ASSERT_TRUE(got.has_value()) << c.typed;
            EXPECT_EQ(*got, c.want) << c.typed << " -> " << got->toString().toStdString();
        }
    }
}

TEST(SampleTime, TheGeneralDateFormShowsTheLocalesShortDateAndLongTimeAndReadsBack)
{
    const QDateTime t = at(2026, 5, 4, 14, 46, 40);
    struct Case {
        QLocale locale;
        const char *shown;
    };
    // The US form shows a two-digit year and a 12-hour clock, the UK form a four-digit year.
    // Reading back checks that 26 returns as 2026.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "5/4/26 2:46:40 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "04.05.26 14:46:40"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "04/05/2026 14:46:40"},
    };
    for (const Case &c : cases) {
        const QString shown = SampleTime::toGeneralDate(t, c.locale);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.locale.name().toStdString();
        const auto back = SampleTime::parse(shown, c.locale);
        ASSERT_TRUE(back.has_value()) << shown.toStdString();
        EXPECT_EQ(*back, t) << shown.toStdString();
        // The ISO form is read in every locale.
        EXPECT_EQ(SampleTime::parse(QStringLiteral("2026-05-04 14:46:40"), c.locale), t);
    }
}

TEST(SampleTime, StoredAndShownForms)
{
    const QDateTime t = at(2024, 5, 6, 7, 8, 9);
    EXPECT_EQ(SampleTime::toStored(t), "2024-05-06T07:08:09");
    EXPECT_EQ(SampleTime::toDisplay(t), "2024-05-06 07:08:09");
    EXPECT_EQ(SampleTime::fromStored(QVariant("2024-05-06T07:08:09")), t);
    EXPECT_EQ(SampleTime::displayStored(QVariant("2024-05-06T07:08:09")), "2024-05-06 07:08:09");
    // A null stored value shows as empty, and unreadable text is shown as it stands though
    // fromStored refuses it.
    EXPECT_EQ(SampleTime::displayStored(QVariant()), "");
    EXPECT_EQ(SampleTime::displayStored(QVariant("last week")), "last week");
    EXPECT_FALSE(SampleTime::fromStored(QVariant("last week")).has_value());
}
