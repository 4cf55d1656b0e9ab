// A price list imported as the import dialog imports it, without the
// dialog: the file read, its columns matched, the plan worked out and its
// preview filled, then the plan applied (the backup taken first included).
//   import_probe DIR FILE   imports FILE into the products of DIR's database
// Prints the milliseconds from reading the file until the import is stored;
// fails when the file changes no product or the import is not stored.
#include "csv/csvimport.h"
#include "csv/csvplanmodel.h"
#include "data/dataevents.h"
#include "data/datasource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

using namespace mercanta;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    if (DataSource::openMain(QString::fromLocal8Bit(argv[1])).status != DataSource::Status::Ok)
        return 1;
    int rc = 0;
    {
        const QSqlDatabase db = DataSource::main();
        DataEvents events;
        // The dialog's progress windows are asked at the same steps.
        qint64 asked = 0;
        const CsvProgress progress = [&asked](qint64, qint64) {
            ++asked;
            return true;
        };
        QElapsedTimer timer;
        timer.start();
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const CsvTable table = csv::read(file.readAll());
        const CsvTarget target = CsvTarget::Products;
        const QStringList mapping = csvimport::matchColumns(table.header, target,
                                                            csvimport::rememberedMapping(target, table.header));
        const CsvImportPlan plan = csvimport::plan(db, table, mapping, target, QLocale(), progress);
        // The preview: its summary, and the rows a first screen shows.
        CsvPlanModel model;
        model.setPlan(&plan);
        qsizetype shown = CsvPlanModel::summary(plan).size();
        for (int row = 0; row < std::min(model.rowCount(), 30); ++row) {
            for (int column = 0; column < CsvPlanModel::ColumnCount; ++column)
                shown += model.index(row, column).data().toString().size();
        }
        const CsvApplyResult result = csvimport::apply(db, &events, plan, progress);
        const qint64 ms = timer.elapsed();
        if (!plan.error.isEmpty() || plan.changed.isEmpty() || !result.applied) {
            std::fprintf(stderr, "import_probe: %s%s (%lld changed)\n", qPrintable(plan.error),
                         qPrintable(result.error), static_cast<long long>(plan.changed.size()));
            rc = 1;
        } else {
            std::fprintf(stderr, "%lld changed, %lld refused, %lld characters shown, kept in %s\n",
                         static_cast<long long>(plan.changed.size()), static_cast<long long>(plan.refused.size()),
                         static_cast<long long>(shown), qPrintable(result.keptCopy));
            std::printf("%lld\n", static_cast<long long>(ms));
        }
    }
    DataSource::closeAll();
    return rc;
}
