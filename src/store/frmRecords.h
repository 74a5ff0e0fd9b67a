#pragma once
// The File menu's record windows of the test library: "Deleted Tests" (restore one, under its own name or
// another) and "Audit Log" (filter by date, action, object and user). Both are RecordListWindows over
// RecordViews; each builds its window, and showModal runs it.
#include <memory>

struct AppContext;
class QWidget;
class RecordListWindow;

namespace frmRecords {

std::unique_ptr<RecordListWindow> deletedTests(AppContext &context, QWidget *parent = nullptr);
std::unique_ptr<RecordListWindow> auditLog(AppContext &context, QWidget *parent = nullptr);

// Shows the window modally and returns when it is closed.
void showModal(std::unique_ptr<RecordListWindow> window);

} // namespace frmRecords
