#pragma once

#include "csv/csvimport.h"
#include "csv/csvplanmodel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

namespace mercanta {

struct Session;

// Imports one CSV file of products or recipients: the file's columns and
// the fields they fill, the preview of what the import would do, and
// "Import", which writes all of it in one database transaction.
class CsvImportDialog : public QDialog
{
    Q_OBJECT
public:
    CsvImportDialog(CsvTarget target, Session &session, const QString &fileName, QWidget *parent = nullptr);

    // False when the file could not be read; readError() says why.
    bool isReadable() const { return m_table.error.isEmpty(); }
    QString readError() const { return m_table.error; }
    const CsvImportPlan &plan() const { return m_plan; }

public slots:
    void preview();
    void import();

private:
    QStringList mapping() const;
    // Runs a long step under a progress dialog with Cancel.
    CsvProgress progressOf(const QString &label);

    CsvTarget m_target;
    Session &m_session;
    QString m_fileName;
    CsvTable m_table;
    CsvImportPlan m_plan;
    CsvPlanModel m_model;
    QTableWidget *m_columns = nullptr;
    QList<QComboBox *> m_choices;
    QLabel *m_summary = nullptr;
    QTableView *m_preview = nullptr;
    QPushButton *m_import = nullptr;
};

} // namespace mercanta
