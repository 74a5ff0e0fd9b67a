#pragma once
// The program's logging categories. Their debug and info messages are hidden unless asked for with Qt's
// usual rules, e.g. QT_LOGGING_RULES="k7100.*=true" (or "k7100.link.debug=true" for one); warnings show.
//   k7100.link   the serial line: ports opened, closed and failed (device and the system's reason), the trace
//   k7100.store  the database: opened, refused, lost and reconnected (locations always without a password)
//   k7100.run    acquisition: runs started, stopped and ended, readings waiting for the database
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcRun)
