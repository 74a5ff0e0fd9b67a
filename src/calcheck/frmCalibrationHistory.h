#pragma once
// The "Calibration History" window: the stored checks newest first with their verdicts, narrowed by port
// or workstation; Open shows a check as its table, Export writes the history listed to a workbook, and
// Settings changes the lab's tolerance, check interval and how long deleted tests are kept.
#include <memory>

struct AppContext;
class QWidget;
class RecordListWindow;

namespace frmCalibrationHistory {

std::unique_ptr<RecordListWindow> build(AppContext &context, QWidget *parent = nullptr);
void showModal(AppContext &context, QWidget *parent);

} // namespace frmCalibrationHistory
