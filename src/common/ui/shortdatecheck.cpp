/*
 * Checks whether a short date pattern shows the year with four digits and, if not, asks the user
 * to change it in the region settings. The three overloads form a chain: the first supplies the
 * desktop's pattern, the second looks for a settings tool, and the last asks and starts it.
 */
#include "common/ui/shortdatecheck.h"

#include "common/programinfo.h"

#include <QMessageBox>
#include <QProcess>

namespace mercanta {

namespace {

// False when the pattern is fine or the user declined.
bool askForFourDigitYear(QWidget *owner)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(ProgramInfo::title), shortDateMessage(),
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    // Escape or closing the box counts as Cancel, so only an explicit OK goes on.
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

ShortDateCheckResult runShortDateCheck(QWidget *owner)
{
    return runShortDateCheck(owner, desktopShortDatePattern());
}

ShortDateCheckResult runShortDateCheck(QWidget *owner, const QString &pattern)
{
    // The search through the PATH is only for the question.
    if (shortDateHasFourDigitYear(pattern))
        return ShortDateCheckResult::FourDigitYear;
    return runShortDateCheck(owner, pattern, findRegionSettingsTool());
}

ShortDateCheckResult runShortDateCheck(QWidget *owner, const QString &pattern,
                                       const std::optional<RegionSettingsTool> &tool)
{
    if (shortDateHasFourDigitYear(pattern))
        return ShortDateCheckResult::FourDigitYear;
    if (!askForFourDigitYear(owner))
        return ShortDateCheckResult::Cancelled;
    // A missing tool is tested first, so it is not dereferenced.
    if (!tool || !QProcess::startDetached(tool->program, tool->arguments))
        return ShortDateCheckResult::NoTool;
    return ShortDateCheckResult::ToolStarted;
}

} // namespace mercanta
