#include "reports/ReportCommands.h"

#include "common/AppContext.h"
#include "common/ProgramState.h"
#include "platform/LongWork.h"
#include "platform/OutputFile.h"
#include "platform/Prompts.h"
#include "reports/BriefReport.h"
#include "reports/ReportFiles.h"
#include "reports/ReportedTestInfo.h"
#include "reports/TextReport.h"
#include "reports/WorkbookExport.h"
#include "results/DerivedValues.h"
#include "results/ResultQuery.h"
#include "results/ThreadConnection.h"
#include "store/Database.h"
#include "store/ProtectedFiles.h"

#include <QFileInfo>
#include <QThread>

#include <stdexcept>

namespace {

std::optional<ReportedTestInfo> openTestInfo(const AppContext &ctx, int openTestId)
{
    if (!ctx.state || ctx.state->CurrentTestName.isEmpty() || !ctx.database || !ctx.database->isOpen())
        return std::nullopt;
    return ReportedTestInfo::load(ctx.database->connection(), openTestId);
}

} // namespace

std::optional<WorkbookModel> ReportCommands::detailWorkbook(int openTestId, const ResultTable &rows,
                                                            const DerivedValues &derived) const
{
    const auto info = openTestInfo(ctx_, openTestId);
    if (!info)
        return std::nullopt;
    return ReportFiles::detailWorkbook(*info, rows, ctx_.state->isSI(), derived);
}

std::optional<WorkbookModel> ReportCommands::briefWorkbook(int openTestId, const ResultConversion &conversion) const
{
    const auto info = openTestInfo(ctx_, openTestId);
    if (!info)
        return std::nullopt;
    // The rotor-bob state may have been changed on the setup or naming screens since the test was
    // opened; the report converts as the open test's grid and detailed export did.
    const ResultQuery query(ctx_.database->connection(), *ctx_.state, ctx_.prompts);
    const ResultTable rows = query.rowsOf(openTestId, conversion);
    if (!query.lastError().isEmpty())
        return std::nullopt; // told already; a report of part of the test would pass for the whole
    return BriefReport::build(*info, rows, conversion.si);
}

void ReportCommands::exportDetail(int openTestId, const ResultTable &rows, const DerivedValues &derived)
{
    exportDetail(openTestId, std::make_shared<const ResultTable>(rows), derived);
}

void ReportCommands::exportDetail(int openTestId, std::shared_ptr<const ResultTable> rows, const DerivedValues &derived)
{
    const auto info = openTestInfo(ctx_, openTestId);
    if (!info)
        return;
    const QString path =
        WorkbookExport::askPath(*ctx_.prompts, ctx_.state->CurrentTestName, ctx_.workDir, ctx_.database->path());
    if (path.isEmpty())
        return;
    const bool si = ctx_.state->isSI();
    // The worker's own copies, whatever the grid does meanwhile.
    WorkbookExport::writeAndOpen(*ctx_.prompts, LongWork::orImmediate(ctx_.work),
                                 QStringLiteral("Writing the detailed workbook..."), path,
                                 [info = *info, rows, si, derived](WorkProgress &progress) {
                                     return ReportFiles::detailWorkbook(info, *rows, si, derived, &progress);
                                 });
}

void ReportCommands::exportBrief(int openTestId, const ResultConversion &conversion)
{
    const auto info = openTestInfo(ctx_, openTestId);
    if (!info)
        return;
    const QString path =
        WorkbookExport::askPath(*ctx_.prompts, ctx_.state->CurrentTestName, ctx_.workDir, ctx_.database->path());
    if (path.isEmpty())
        return;
    // The rotor-bob state may have been changed on the setup or naming screens since the test was
    // opened; the report converts as the open test's grid and detailed export did.
    const ProgramState snapshot = *ctx_.state;
    const QSqlDatabase db = ctx_.database->connection();
    QThread *home = QThread::currentThread();
    WorkbookExport::writeAndOpen(
        *ctx_.prompts, LongWork::orImmediate(ctx_.work), QStringLiteral("Writing the brief workbook..."), path,
        [info = *info, snapshot, db, home, openTestId, conversion](WorkProgress &progress) {
            ProgramState own = snapshot;
            const ThreadConnection connection(db, home);
            if (!connection.isOpen())
                throw std::runtime_error(connection.error().toStdString());
            ResultQuery query(connection.connection(), own);
            query.setProgress(&progress);
            const ResultTable rows = query.rowsOf(openTestId, conversion);
            // A report of part of the test would pass for the whole.
            if (!query.lastError().isEmpty())
                throw std::runtime_error(
                    ResultQuery::readFailedText(own.CurrentTestName, query.lastError()).toStdString());
            return BriefReport::build(info, rows, conversion.si);
        });
}

void ReportCommands::writeTextReport(int openTestId, const ResultTable &rows)
{
    writeTextReport(openTestId, std::make_shared<const ResultTable>(rows));
}

void ReportCommands::writeTextReport(int openTestId, std::shared_ptr<const ResultTable> rows)
{
    const auto info = openTestInfo(ctx_, openTestId);
    if (!info)
        return;
    Prompts &prompts = *ctx_.prompts;
    auto fail = [&](const QString &description) {
        prompts.message(description, WorkbookExport::messageTitle(), MsgButtons::Ok, MsgIcon::None);
    };

    // All files, then text files, the second preselected.
    QString path =
        prompts.saveFileName(QStringLiteral("Save As"), lastReportPath_,
                             QStringLiteral("All Files (*.*);;Text Files(*.csv)"), QStringLiteral("Text Files(*.csv)"));
    if (path.isEmpty()) {
        fail(cancelledText());
        return;
    }
    // A name typed without an extension gets ".csv", as the workbooks get ".xlsx".
    if (const QFileInfo typed(path); typed.suffix().isEmpty() && !typed.isDir())
        path += QStringLiteral(".csv");
    if (ProtectedFiles::refused(prompts, WorkbookExport::messageTitle(), path, ctx_.database->path(), ctx_.workDir))
        return;
    lastReportPath_ = path;

    const bool si = ctx_.state->isSI();
    auto failure = std::make_shared<QString>();
    LongWork::orImmediate(ctx_.work).start(
        QStringLiteral("Writing the report..."), LongWork::Stop::Offered,
        [info = *info, rows, si, path, failure](WorkProgress &progress) {
            const QByteArray bytes = TextReport::build(info, *rows, si, &progress);
            if (progress.stopRequested())
                return; // stopped: the file is not touched
            // Written beside the target and renamed at the end: a failure keeps an earlier file intact.
            OutputFile::write(path, bytes, failure.get());
        },
        [&prompts, failure](const LongWork::Outcome &outcome) {
            const QString reason = failure->isEmpty() ? outcome.failureText() : *failure;
            if (!reason.isEmpty())
                prompts.message(reason, WorkbookExport::messageTitle(), MsgButtons::Ok, MsgIcon::None);
        });
}
