#pragma once
// The program's settings, the instrument's set-up and the open test's name: one instance for the whole run
// (created by the start-up code and passed to each window); fields keep the names the operators'
// documentation uses. Windows read any field, but each has one writer:
//   CommPortNumber, UnitSystem, ScreenFactor   the settings file (start-up, Reset Screen) and the setup screen
//   the rotor-bob fields, CurrentSequence      the setup screen
//   SequenceSent                               the setup screen's download
//   CustomRB and the custom factors            the real-time screen, from the test it names
//   CurrentTestName, NewTestMode,
//   OverlapTestName                            the open-test and overlay commands of the main window
//   PlottingMethod                             the main chart (the setup screen asks it for a method)
//   DebugMode                                  the start-up code
// What a dialog answers is returned to its caller, never left here.
#include <QString>
#include <cstdint>

enum UnitSystemCode : int32_t { UnitsEI = 1, UnitsSI = 2 };

struct ProgramState {
    int CommPortNumber = 1; // "Comm n", 1..20
    int32_t UnitSystem = UnitsEI;
    double ScreenFactor = 1.0;
    bool DebugMode = false;
    bool SequenceSent = false;
    QString CurrentTestName; // "" when no test is open
    bool NewTestMode = true;
    // The rotor-bob state starts empty: RateFactor 0 means no rotor-bob has been chosen in this run yet
    // (the direct-logging screen refuses to run then). Only the setup screen sets it: an opened or
    // retrieved test keeps its own factors in the conversion it was read with.
    int RotorBob = 0; // 1..6: R1-B1, R2-B1, R3-B1, R1-B2, R1-B5, R1-B4; a custom test's factor x 1000
    float StressFactor = 0.0f;
    float RateFactor = 0.0f;
    // The rotor-bob chosen on the setup screen (1..6), 0 until one was chosen: the one fitted to the
    // instrument, whose code every command that programs the instrument sends. Opening a test leaves it.
    int InstrumentRotorBob = 0;
    bool CustomRB = false;
    double CustomStressFactor = 0.0;
    double CustomRateFactor = 0.0;
    QString CurrentSequence;
    QString OverlapTestName;

    // Chart plotting method chosen on the setup screen: 0 straight lines, 1 spline,
    // 2 points with least-squares line, 3 points with least-squares power curve.
    int PlottingMethod = 0;

    bool isSI() const { return UnitSystem == UnitsSI; }
};
