#pragma once

#include <QObject>

class QLineEdit;

namespace mercanta {

// Applies the numeric key filter to the characters typed into a line edit.
// Navigation and dialog keys (arrows, Delete, Tab, Enter, Escape) pass.
class NumericKeyFilter : public QObject
{
    Q_OBJECT
public:
    // Installs itself on the edit and lives as long as it.
    explicit NumericKeyFilter(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
};

} // namespace mercanta
