#pragma once
// The commands over the lab's records (see AuditLog and DeletedTests):
//   k7100daq audit [--since DATE] [--json]     the audit trail, oldest first
//   k7100daq deleted                           the deleted tests that can still be restored
//   k7100daq restore <test name> [--as NAME]   a deleted test back among the tests
// audit and deleted only read; restore opens the database to write, as the windows do.
#include "app/CommandLine.h"

class QTextStream;

namespace CommandLineRecords {

int run(const CommandLine::Request &request, const QString &workDir, QTextStream &out, QTextStream &err);
// The help of one of the three commands; "" for another topic.
QString helpText(const QString &topic);

} // namespace CommandLineRecords
