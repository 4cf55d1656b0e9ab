#pragma once

#include "reports/reportrunner.h"

#include <QString>

class QWidget;

namespace mercanta {

struct Session;

// Runs one report of the catalogue: asks for what it still lacks (a
// transaction's type and number), reads its rows and template, then opens
// its preview, titled with the report's name, or prints it directly. Every
// failure is shown in a message box; nothing is changed in the database.
// The preview stays open on its own, whatever window asked for it.
enum class ReportOutput { Preview, Printer };
void RunReport(const Session &session, const ReportRequest &request, QWidget *parent = nullptr,
               ReportOutput output = ReportOutput::Preview);

// The message offering the preview when there is no printer to print to.
QString noPrinterMessage(const QString &reportName);

} // namespace mercanta
